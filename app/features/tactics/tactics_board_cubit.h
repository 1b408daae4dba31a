#pragma once

#include "app/features/tactics/tactics_board_view.h"
#include "app/features/tactics/tactics_kinds.h"
#include "domain/models/tactics/tactics_background.h"
#include "domain/models/tactics/tactics_board.h"

#include "crdt/document/crdt_document.h"

#include "core/result/failure.h"
#include "core/state/cubit.h"

#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class CrdtMaterializer;
class DocumentRepository;
class NamedRowsModel;
class TacticsBoardDraftDao;
class TacticsBoardRepository;
class TacticsBoardRows;
class TacticsBoardWriter;
class TacticsDraftStore;
class TacticsTeamInputs;

/// A board position as fractions of the board.
struct Offset2D
{
    double x = 0.0;
    double y = 0.0;
};

/// What the cubit needs besides its stores.
struct TacticsBoardCubitSeams
{
    /// Whether the user may edit the session's boards (the rail button's permission); every board
    /// write asks it. None: always.
    std::function<bool()> mayEdit;
    /// Told about each board write that failed or was refused; the draft stays.
    std::function<void(const Failure &)> onWriteFailure;
    /// Now, for the draft rows' time.
    std::function<std::chrono::system_clock::time_point()> now;
    /// The host of the club's web portal, where boards are set up.
    std::string portalHost = "app.zavro.app";
};

/// The tactics boards of one open session: the session's boards and its team's defaults,
/// backgrounds and sport (see `TacticsTeamInputs`), the seeding of the defaults into a session
/// that never had a board, the selected board and its draft, kept in the local draft table after
/// every change (see `TacticsDraftStore`) and written into the shared document only on save; the
/// view's lists come from `TacticsBoardRows`, and the board writes go through `TacticsBoardWriter`.
/// Created by the workspace for a session container and closed with it; main thread only.
class TacticsBoardCubit : public Cubit<TacticsBoardState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the workspace for an open session")
    Q_PROPERTY(zavro::TacticsBoardCubit::Status status READ status NOTIFY stateChanged)
    Q_PROPERTY(bool hasDraft READ hasUnsavedDraft NOTIFY stateChanged)
    /// Loaded with boards or with team defaults: the rail offers the board.
    Q_PROPERTY(bool hasBoardsOrDefaults READ hasBoardsOrDefaults NOTIFY stateChanged)
    /// {id, title, selected} per board, in list order, keyed by id: a figure's move leaves the
    /// board bar's chips alone.
    Q_PROPERTY(zavro::NamedRowsModel *boards READ boards CONSTANT)
    Q_PROPERTY(bool hasSelectedBoard READ hasSelectedBoard NOTIFY stateChanged)
    Q_PROPERTY(bool selectedLinked READ selectedLinked NOTIFY stateChanged)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY stateChanged)
    /// The selected board's picture.
    Q_PROPERTY(zavro::TacticsPicture background READ background NOTIFY stateChanged)
    /// The background sheet's options as `takeBackgroundOptions` last took them: {id (the
    /// option's object name), reference, label, selected, picture} keyed by id.
    Q_PROPERTY(zavro::NamedRowsModel *backgroundOptions READ backgroundOptionRows CONSTANT)
    Q_PROPERTY(QString portalHost READ portalHost CONSTANT)
    /// The figure rows (see `figureRows`) keyed by id, so a figure held in a drag survives the
    /// changes it makes.
    Q_PROPERTY(zavro::NamedRowsModel *figures READ figures CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")
public:
    enum class Status { Loading, Failed, Loaded };
    Q_ENUM(Status)

    TacticsBoardCubit(DocumentRepository &documents, TacticsBoardDraftDao &drafts,
                      std::string entityId, const CrdtMaterializer &materializer,
                      TacticsBoardRepository &boards, std::string sessionId,
                      TacticsBoardCubitSeams seams = TacticsBoardCubitSeams{},
                      QObject *parent = nullptr);
    ~TacticsBoardCubit() override;

    void close() override;

    Status status() const;
    /// Loaded with a draft.
    bool hasUnsavedDraft() const;
    /// The loaded view; none while loading or failed.
    const TacticsBoardView *view() const;
    const std::string &sessionId() const { return m_sessionId; }
    const std::string &entityId() const { return m_entityId; }

    void addFigure(Offset2D position, TacticsFigureKind kind);
    void moveFigure(const std::string &id, Offset2D position);
    void updateFigure(const std::string &id, bool clearLabel, bool clearNumber,
                      std::optional<std::string> label, std::optional<std::int64_t> number);
    void removeFigure(const std::string &id);
    void selectBoard(const std::string &id);

    QCoro::Task<> addBoard(std::string title);
    QCoro::Task<> renameBoard(std::string id, std::string title);
    /// None removes the background.
    QCoro::Task<> setBackground(std::string id, std::optional<std::string> reference);
    /// Saves the board with its scene link removed.
    QCoro::Task<> linkToScene(std::string id);
    QCoro::Task<> deleteBoard(std::string id);
    /// Writes the draft into the selected board; the draft row goes only after the write.
    QCoro::Task<> save();
    QCoro::Task<> reset();

    bool hasBoardsOrDefaults() const;
    QVariantList boardRows() const;
    bool hasSelectedBoard() const;
    bool selectedLinked() const;
    QString selectedTitle() const;
    /// {id, kind (a `TacticsKinds` figure kind), boardX, boardY, text, fill, textColor, label,
    /// number} per visible figure, drawing order.
    QVariantList figureRows() const;
    TacticsPicture background() const;
    /// {id, reference, label, selected, picture} per background the selected board may take.
    QVariantList backgroundOptions() const;
    QString portalHost() const { return QString::fromStdString(m_seams.portalHost); }
    NamedRowsModel *figures() const;
    NamedRowsModel *boards() const;
    NamedRowsModel *backgroundOptionRows() const;
    Q_INVOKABLE int backgroundColumns(double width) const;
    /// The image source of a picture: the built-in resource of a slug, or the https URL.
    static TacticsPicture pictureOf(const TacticsBackgroundPicture &picture);

    // The view's verbs.
    Q_INVOKABLE void selectBoardById(const QString &id) { selectBoard(id.toStdString()); }
    Q_INVOKABLE void addBoardTitled(const QString &title);
    Q_INVOKABLE void renameSelected(const QString &title);
    /// An empty reference removes the background.
    Q_INVOKABLE void setSelectedBackground(const QString &reference);
    /// Fills `backgroundOptions` with the options of now; the sheet takes them as it opens.
    Q_INVOKABLE void takeBackgroundOptions();
    Q_INVOKABLE void unlinkSelected();
    Q_INVOKABLE void deleteSelected();
    Q_INVOKABLE void saveDraft();
    Q_INVOKABLE void resetDraft();
    /// A palette tap: the kind at the board's centre.
    Q_INVOKABLE void addFigureOfKind(const QString &kind);
    /// A palette drop at a point of the board surface in board units; clamped to the board.
    Q_INVOKABLE void dropFigure(const QString &kind, double boardX, double boardY);
    /// A drag step of `dx`, `dy` screen units at the viewport's `scale`; none at scale 0.
    Q_INVOKABLE void dragFigure(const QString &id, double dx, double dy, double scale);
    /// The edit sheet's Save: trimmed texts; an empty one clears, a number text that is no
    /// whole number leaves the number as it was.
    Q_INVOKABLE void editFigure(const QString &id, const QString &label, const QString &number);
    Q_INVOKABLE void removeFigureById(const QString &id) { removeFigure(id.toStdString()); }

    /// Draft rows written so far; for tests.
    int draftWrites() const;
    /// Whether draft rows are still being written (the latest of each board last).
    bool writesDrafts() const;

private:
    void onData(const std::vector<TacticsBoard> &boards, const std::optional<CrdtDocument> &entity);
    QCoro::Task<> seed(std::vector<TacticsBoardDefault> defaults);
    QCoro::Task<> fetchResolution();
    /// The next view over the current one: the selection and its draft stay while the board
    /// does, else the first board is selected.
    TacticsBoardView merged(std::vector<TacticsBoard> boards) const;
    void emitView(TacticsBoardView view);
    void mutateDraft(
        const std::function<std::vector<TacticsFigure>(std::vector<TacticsFigure>)> &change);
    QCoro::Task<> hydrateDraft(std::string id);
    /// Saves the board with `edit` applied, when it exists and the user may edit.
    QCoro::Task<> editBoard(std::string id, TacticsBoardEdit edit);

    DocumentRepository &m_documents;
    std::string m_entityId;
    TacticsBoardRepository &m_boards;
    std::string m_sessionId;
    TacticsBoardCubitSeams m_seams;
    std::unique_ptr<TacticsDraftStore> m_draftStore;
    std::unique_ptr<TacticsBoardWriter> m_writer;
    std::unique_ptr<TacticsBoardRows> m_rows;
    std::unique_ptr<TacticsTeamInputs> m_team;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
