#pragma once

#include <QVariantList>

#include <memory>

namespace zavro {

class NamedRowsModel;
struct RecorderSetupState;

/// The set-up wizard's lists as its views bind to them: the scanned networks and the
/// organisations offered for pairing.
/// - Each `show` hands both models the rows of a state; rows are applied by id, so a kept row
///   keeps its delegate.
/// - A network's id is its place in the scan: a scan may name one network twice (two bands).
/// Owned by the wizard's bloc; main thread only.
class RecorderSetupRows
{
public:
    RecorderSetupRows();
    ~RecorderSetupRows();
    RecorderSetupRows(const RecorderSetupRows &) = delete;
    RecorderSetupRows &operator=(const RecorderSetupRows &) = delete;

    void show(const RecorderSetupState &state);
    NamedRowsModel *networkRows() const { return m_networks.get(); }
    NamedRowsModel *orgRows() const { return m_orgs.get(); }

    /// Maps of "id" (the place in the scan), "ssid", "signal", "level" and "encrypted".
    static QVariantList networks(const RecorderSetupState &state);
    /// Maps of "id", "name" and "selected".
    static QVariantList orgs(const RecorderSetupState &state);

private:
    std::unique_ptr<NamedRowsModel> m_networks;
    std::unique_ptr<NamedRowsModel> m_orgs;
};

} // namespace zavro
