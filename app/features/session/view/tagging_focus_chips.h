#pragma once

#include "app/shared/views/lists/named_rows_model.h"

#include <QObject>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

namespace zavro {

class SessionPageBloc;

/// The tagging focus as the chip row shows it, from the session page: one chip per category of
/// the session's taggable tags (none with fewer than two categories), how many are hidden, and
/// whether a focus is set. Taps go to the session page, which stores the focus per team and may
/// refuse to hide the last category. Main thread only; lives no longer than the session page.
class TaggingFocusChips : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with the live tagging page and the scene creation flow")
    /// uuid, name, tone (the category's colour), active; in category order, keyed by category.
    Q_PROPERTY(zavro::NamedRowsModel *chips READ chips CONSTANT)
    Q_PROPERTY(int hiddenCount READ hiddenCount NOTIFY changed)
    Q_PROPERTY(bool focusSet READ focusSet NOTIFY changed)
public:
    explicit TaggingFocusChips(SessionPageBloc &page, QObject *parent = nullptr);
    ~TaggingFocusChips() override;

    /// Filled anew whenever the session page changes.
    NamedRowsModel *chips() const { return m_chips.get(); }
    int hiddenCount() const;
    bool focusSet() const;

    /// A tap on a chip.
    Q_INVOKABLE void toggle(const QString &categoryUuid);
    /// A long press: only that category stays.
    Q_INVOKABLE void solo(const QString &categoryUuid);
    Q_INVOKABLE void clear();

    /// Lets go of the session page.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    QVariantList chipRows() const;

    SessionPageBloc *m_page;
    std::unique_ptr<NamedRowsModel> m_chips =
        std::make_unique<NamedRowsModel>(QByteArrayList{"uuid", "name", "tone", "active"});
};

} // namespace zavro
