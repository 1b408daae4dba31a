/*
 * Drives a tactics board editor whose state joins the session's stored boards, data from one
 * document, and an unsaved draft of the selected board's figures. Watched data enters through
 * onData and is merged with the current selection and draft. Figure changes go through
 * mutateDraft, which shows them at once and then hands them to the draft store; saving moves the
 * draft into the board and afterwards removes its stored row. Board changes are written through
 * the repository or the writer and mostly come back through the watch. Coroutines that use members
 * after a wait hold a copy of m_alive and test it first, and they fetch the view again because
 * pointers into the old state no longer hold.
 */
#include "app/features/tactics/tactics_board_cubit.h"

#include "app/features/tactics/tactics_board_rows.h"
#include "app/features/tactics/tactics_board_writer.h"
#include "app/features/tactics/tactics_canvas_rules.h"
#include "app/features/tactics/tactics_draft_store.h"
#include "app/features/tactics/tactics_team_inputs.h"

#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_repository.h"
#include "domain/models/tactics/tactics_board_repository.h"

#include "core/stream/stream_combinators.h"
#include "core/stream/stream_guards.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace zavro {

namespace {

// Carries the latest value of both watches, so that one listener sees boards and document
// together.
struct TacticsInputs
{
    std::vector<TacticsBoard> boards;
    std::optional<CrdtDocument> entity;
};

// Keeps a position inside the board's 0..1 range: 1.3 becomes 1 and -0.2 becomes 0. NaN needs its
// own test because std::clamp would hand it back unchanged; infinities become 0 as well.
Offset2D clamped(Offset2D position)
{
    const auto clamp = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    return {clamp(position.x), clamp(position.y)};
}

} // namespace

TacticsBoardCubit::TacticsBoardCubit(DocumentRepository &documents, TacticsBoardDraftDao &drafts,
                                     std::string entityId, const CrdtMaterializer &materializer,
                                     TacticsBoardRepository &boards, std::string sessionId,
                                     TacticsBoardCubitSeams seams, QObject *parent)
    : Cubit(LoadableLoading<TacticsBoardView>{}, parent), m_documents(documents),
      m_entityId(std::move(entityId)), m_boards(boards), m_sessionId(std::move(sessionId)),
      m_seams(std::move(seams)),
      m_draftStore(std::make_unique<TacticsDraftStore>(drafts, tasks(), logger(), m_seams.now)),
      m_writer(std::make_unique<TacticsBoardWriter>(boards, m_sessionId, logger(), m_seams.mayEdit,
                                                    m_seams.onWriteFailure)),
      m_rows(std::make_unique<TacticsBoardRows>()),
      m_team(std::make_unique<TacticsTeamInputs>(materializer))
{
    // Connected before the watch is listened to, so the first loaded view already reaches the row
    // models.
    connect(this, &StateContainerBase::stateChanged, this, [this] { m_rows->show(view()); });
    auto combined =
        combineLatest(m_boards.watchBySession(m_sessionId), m_documents.watchDocument(m_entityId),
                      [](const std::vector<TacticsBoard> &b, const std::optional<CrdtDocument> &e) {
                          return TacticsInputs{b, e};
                      });
    bag(listenSafe<TacticsInputs>(
        combined, [this](const TacticsInputs &in) { onData(in.boards, in.entity); },
        [this](const Failure &failure) { setState(LoadableFailed<TacticsBoardView>{failure}); },
        ListenSafeOptions{logger(), std::string("tactics watch")}));
}

// Coroutines hold their own copy of the pointer, so they can still read the flag after this object
// is gone.
TacticsBoardCubit::~TacticsBoardCubit()
{
    *m_alive = false;
}

// The flag drops first, so a coroutine that resumes from here on returns without touching the
// state; then the two helpers stop, and the base closes last.
void TacticsBoardCubit::close()
{
    *m_alive = false;
    m_draftStore->stop();
    m_writer->stop();
    Cubit::close();
}

TacticsBoardCubit::Status TacticsBoardCubit::status() const
{
    return fold(
        state(), [] { return Status::Loading; },
        [](const TacticsBoardView &, bool) { return Status::Loaded; },
        [](const Failure &) { return Status::Failed; });
}

// Null unless loaded. The pointer leads into the current state and is stale after the next
// emitView, so callers copy what they need beyond it.
const TacticsBoardView *TacticsBoardCubit::view() const
{
    const auto *loaded = std::get_if<LoadableLoaded<TacticsBoardView>>(&state());
    return loaded ? &loaded->data : nullptr;
}

// An empty list still counts as a draft: removing the last figure is an unsaved change, and only
// an absent value means there is none.
bool TacticsBoardCubit::hasUnsavedDraft() const
{
    const auto *current = view();
    return current && current->draftFigures.has_value();
}

void TacticsBoardCubit::emitView(TacticsBoardView view)
{
    setState(LoadableLoaded<TacticsBoardView>{std::move(view), false});
}

// Runs for each new pair of boards and document. The resolution fetch goes on beside the rest, but
// a seeding ends the call without a new view: the state stays as it is until the seeded boards
// arrive or seed reports back.
void TacticsBoardCubit::onData(const std::vector<TacticsBoard> &boards,
                               const std::optional<CrdtDocument> &entity)
{
    auto reading = m_team->read(boards, entity);
    if (reading.fetchResolution)
        tasks().start(fetchResolution());
    if (reading.seed) {
        tasks().start(seed(std::move(*reading.seed)));
        return;
    }
    emitView(merged(boards));
}

QCoro::Task<> TacticsBoardCubit::seed(std::vector<TacticsBoardDefault> defaults)
{
    const auto alive = m_alive;
    auto seeding = m_writer->seedDefaults(std::move(defaults));
    const bool seeded = co_await std::move(seeding);
    // After a successful seeding the boards are left to arrive through the watch, so nothing is
    // emitted here.
    if (!*alive || seeded)
        co_return;
    // Without defaults written, the known boards or an empty list are shown, so the page does not
    // stay in its loading state.
    const auto *current = view();
    emitView(merged(current ? current->boards : std::vector<TacticsBoard>{}));
}

QCoro::Task<> TacticsBoardCubit::fetchResolution()
{
    const auto alive = m_alive;
    auto fetching = m_boards.fetchBackgroundResolution(m_entityId);
    auto resolution = co_await std::move(fetching);
    if (!*alive || isClosed())
        co_return;
    // Kept in m_team before the view is looked at, so the result is not lost when no view is
    // loaded yet.
    m_team->setResolution(std::move(resolution));
    if (const auto *current = view()) {
        auto next = *current;
        next.backgroundResolution = m_team->resolution();
        emitView(std::move(next));
    }
}

// Builds the next view from fresh boards while holding on to what the user is doing. If "b" is
// selected and the new list is "a", "c", the selection falls to "a"; with "b" still in the list it
// stays.
TacticsBoardView TacticsBoardCubit::merged(std::vector<TacticsBoard> boards) const
{
    const auto *current = view();
    TacticsBoardView next;
    next.boards = std::move(boards);
    if (current && current->selectedBoardId &&
        std::any_of(next.boards.begin(), next.boards.end(),
                    [&](const auto &b) { return b.id == *current->selectedBoardId; }))
        next.selectedBoardId = current->selectedBoardId;
    else if (!next.boards.empty())
        next.selectedBoardId = next.boards.front().id;
    // The draft belongs to the selected board, so it is carried over only while the selection is
    // the same; otherwise one board's figures would show on another.
    if (current && current->selectedBoardId == next.selectedBoardId)
        next.draftFigures = current->draftFigures;
    m_team->dress(next);
    return next;
}

// The one path for figure changes. The change receives a copy of the draft or, for the first
// change, of the board's own figures, and what it returns becomes the draft. Without a selected
// board nothing happens.
void TacticsBoardCubit::mutateDraft(
    const std::function<std::vector<TacticsFigure>(std::vector<TacticsFigure>)> &change)
{
    const auto *current = view();
    if (!current)
        return;
    const auto *board = current->selectedBoard();
    if (!board)
        return;
    auto next = *current;
    next.draftFigures = change(current->draftFigures ? *current->draftFigures : board->figures);
    // Both are copied before emitView, since that replaces the state which current and board point
    // into and gives next away.
    const std::string boardId = board->id;
    const auto figures = *next.draftFigures;
    emitView(std::move(next));
    m_draftStore->put(boardId, figures);
}

void TacticsBoardCubit::addFigure(Offset2D position, TacticsFigureKind kind)
{
    const auto at = clamped(position);
    // Capturing locals by reference works here because mutateDraft calls the change before it
    // returns and does not keep it.
    mutateDraft([&](std::vector<TacticsFigure> figures) {
        figures.push_back(TacticsFigure{newTacticsFigureId(), kind, at.x, at.y, std::nullopt,
                                        std::nullopt, std::nullopt});
        return figures;
    });
}

// The position is absolute, in fractions of the board, and is clamped before it is stored;
// dragFigure turns a movement into such a position.
void TacticsBoardCubit::moveFigure(const std::string &id, Offset2D position)
{
    const auto at = clamped(position);
    mutateDraft([&](std::vector<TacticsFigure> figures) {
        for (auto &figure : figures) {
            if (figure.id == id)
                figure = figure.copyWithFigure({.x = at.x, .y = at.y});
        }
        return figures;
    });
}

// An absent label or number leaves the figure's own in place; removing one takes the matching
// clear flag, since an absent value cannot mean both.
void TacticsBoardCubit::updateFigure(const std::string &id, bool clearLabel, bool clearNumber,
                                     std::optional<std::string> label,
                                     std::optional<std::int64_t> number)
{
    mutateDraft([&](std::vector<TacticsFigure> figures) {
        for (auto &figure : figures) {
            if (figure.id == id)
                figure = figure.copyWithFigure({.label = label,
                                                .number = number,
                                                .clearLabel = clearLabel,
                                                .clearNumber = clearNumber});
        }
        return figures;
    });
}

void TacticsBoardCubit::removeFigure(const std::string &id)
{
    mutateDraft([&](std::vector<TacticsFigure> figures) {
        std::erase_if(figures, [&](const auto &figure) { return figure.id == id; });
        return figures;
    });
}

// Shows the board with its saved figures at once, then looks for a stored draft. The draft in the
// state is dropped, but its row in the store is left alone, so coming back to that board can bring
// it back.
void TacticsBoardCubit::selectBoard(const std::string &id)
{
    const auto *current = view();
    if (!current)
        return;
    auto next = *current;
    next.selectedBoardId = id;
    next.draftFigures.reset();
    emitView(std::move(next));
    tasks().start(hydrateDraft(id));
}

// The id is taken by value because the coroutine outlives the caller's string.
QCoro::Task<> TacticsBoardCubit::hydrateDraft(std::string id)
{
    const auto alive = m_alive;
    auto reading = m_draftStore->read(id);
    const auto read = co_await std::move(reading);
    if (!*alive)
        co_return;
    // A failed read is only logged; the board stays on show with its saved figures.
    if (!read) {
        logger().warning("tactics draft not read: " + read.failure().toString());
        co_return;
    }
    const auto *current = view();
    // A read for a board no longer selected, or overtaken by a newer change, is dropped.
    if (!*read || !current || current->selectedBoardId != id || current->draftFigures)
        co_return;
    auto next = *current;
    // The outer result holds an optional, empty when there is no draft to show; the check above
    // has ruled that out.
    next.draftFigures = **read;
    emitView(std::move(next));
}

QCoro::Task<> TacticsBoardCubit::addBoard(std::string title)
{
    const auto alive = m_alive;
    if (!m_writer->mayEdit())
        co_return;
    TacticsBoard board;
    board.id = newTacticsBoardId();
    board.sessionId = m_sessionId;
    board.title = std::move(title);
    const auto *current = view();
    // Places the board at the end: with three boards, numbered from 0, the new one gets 3. Before
    // anything is loaded it gets 0.
    board.sortIndex = current ? static_cast<std::int64_t>(current->boards.size()) : 0;
    // The board is shown and selected before it is stored, so the user does not wait for the
    // write.
    if (current) {
        auto next = *current;
        next.boards.push_back(board);
        next.selectedBoardId = board.id;
        next.draftFigures.reset();
        emitView(std::move(next));
    }
    // Copied because the board itself is moved into the save.
    const std::string id = board.id;
    auto saving = m_boards.save(std::move(board));
    const auto saved = co_await std::move(saving);
    if (!*alive)
        co_return;
    if (!saved) {
        m_writer->reportFailure(saved.failure());
        co_return;
    }
    // Selected once more, because an onData during the save whose list lacked this board would
    // have moved the selection to the first one.
    selectBoard(id);
}

// Shared by renaming, background and scene changes. It emits no view itself; the change shows once
// the watch reports it. An unknown id or a missing right to edit ends it quietly. No member is
// used after the wait, so m_alive is not needed.
QCoro::Task<> TacticsBoardCubit::editBoard(std::string id, TacticsBoardEdit edit)
{
    const auto *current = view();
    const auto *board = current ? current->board(id) : nullptr;
    if (!board || !m_writer->mayEdit())
        co_return;
    auto task = m_writer->save(board->copyWithBoard(edit));
    co_await std::move(task);
}

QCoro::Task<> TacticsBoardCubit::renameBoard(std::string id, std::string title)
{
    return editBoard(std::move(id), {.title = std::move(title)});
}

QCoro::Task<> TacticsBoardCubit::setBackground(std::string id, std::optional<std::string> reference)
{
    // An absent reference means removing the background, which the edit can express only through
    // its clear flag.
    const bool clear = !reference;
    return editBoard(std::move(id),
                     {.backgroundRef = std::move(reference), .clearBackgroundRef = clear});
}

// Clears the board's scene id; unlinkSelected is the view's way here.
QCoro::Task<> TacticsBoardCubit::linkToScene(std::string id)
{
    return editBoard(std::move(id), {.clearSceneId = true});
}

QCoro::Task<> TacticsBoardCubit::deleteBoard(std::string id)
{
    const auto alive = m_alive;
    if (!m_writer->mayEdit())
        co_return;
    // The draft row goes before the board. If it cannot be removed, the board is kept and the
    // failure reported, so no row is left behind for a deleted board.
    auto clearing = m_draftStore->clear(id);
    const auto cleared = co_await std::move(clearing);
    if (!*alive)
        co_return;
    if (!cleared) {
        m_writer->reportFailure(cleared.failure());
        co_return;
    }
    auto removing = m_writer->remove(std::move(id));
    co_await std::move(removing);
}

// Does nothing without a selected board, a draft and the right to edit. The saved figures show at
// once; a failed write puts the draft back.
QCoro::Task<> TacticsBoardCubit::save()
{
    const auto alive = m_alive;
    const auto *current = view();
    if (!current || !current->selectedBoard() || !current->draftFigures || !m_writer->mayEdit())
        co_return;
    // Draft and board are copies, as they are needed after the state they come from has been
    // replaced.
    const auto draft = *current->draftFigures;
    const auto board = current->selectedBoard()->copyWithBoard({.figures = draft});
    auto next = *current;
    for (auto &b : next.boards) {
        if (b.id == board.id)
            b = board;
    }
    // With the draft gone from the state, a figure changed during the write starts a new draft on
    // top of the saved figures, which is how the later checks recognise it.
    next.draftFigures.reset();
    emitView(std::move(next));

    // The document first: the draft row goes only once the board holds its figures.
    auto saving = m_boards.save(board);
    const auto saved = co_await std::move(saving);
    if (!*alive)
        co_return;
    const auto *after = view();
    if (!saved) {
        // The draft comes back only if the same board is still selected and no newer change was
        // made; otherwise it would overwrite that change or land on another board.
        if (after && after->selectedBoardId == board.id && !after->draftFigures) {
            auto restored = *after;
            restored.draftFigures = draft;
            emitView(std::move(restored));
        }
        m_writer->reportFailure(saved.failure());
        co_return;
    }
    // A change made while the write was on its way is a new draft: its row stays.
    if (after && after->selectedBoardId == board.id && after->draftFigures)
        co_return;
    // Goes by the saved board's id, not the selection, so the row is also removed when the user
    // has switched boards during the write.
    auto clearing = m_draftStore->clear(board.id);
    const auto cleared = co_await std::move(clearing);
    // Only a warning, since the board already holds the figures.
    if (*alive && !cleared)
        logger().warning("tactics draft row not removed: " + cleared.failure().toString());
}

// Removes the stored row first and the visible draft second, so a failed removal leaves the draft
// on show.
QCoro::Task<> TacticsBoardCubit::reset()
{
    const auto alive = m_alive;
    const auto *current = view();
    if (!current || !current->selectedBoard())
        co_return;
    const std::string id = *current->selectedBoardId;
    auto clearing = m_draftStore->clear(id);
    const auto cleared = co_await std::move(clearing);
    if (!*alive)
        co_return;
    if (!cleared) {
        m_writer->reportFailure(cleared.failure());
        co_return;
    }
    const auto *after = view();
    // If another board was selected during the wait, the draft in the state is that board's and
    // must stay.
    if (!after || after->selectedBoardId != id)
        co_return;
    auto next = *after;
    next.draftFigures.reset();
    emitView(std::move(next));
}

bool TacticsBoardCubit::hasBoardsOrDefaults() const
{
    const auto *current = view();
    return current && (current->hasEntityDefaults || !current->boards.empty());
}

QVariantList TacticsBoardCubit::boardRows() const
{
    return TacticsBoardRows::boardRows(view());
}

bool TacticsBoardCubit::hasSelectedBoard() const
{
    const auto *current = view();
    return current && current->selectedBoard();
}

bool TacticsBoardCubit::selectedLinked() const
{
    const auto *current = view();
    return current && current->selectedBoard() && current->selectedBoard()->isLinkedToScene();
}

QString TacticsBoardCubit::selectedTitle() const
{
    const auto *current = view();
    const auto *board = current ? current->selectedBoard() : nullptr;
    return board ? QString::fromStdString(board->title) : QString();
}

QVariantList TacticsBoardCubit::figureRows() const
{
    return TacticsBoardRows::figureRows(view());
}

TacticsPicture TacticsBoardCubit::pictureOf(const TacticsBackgroundPicture &picture)
{
    return TacticsBoardRows::pictureOf(picture);
}

TacticsPicture TacticsBoardCubit::background() const
{
    return TacticsBoardRows::background(view());
}

QVariantList TacticsBoardCubit::backgroundOptions() const
{
    return TacticsBoardRows::backgroundOptionRows(view());
}

NamedRowsModel *TacticsBoardCubit::figures() const
{
    return m_rows->figures();
}

NamedRowsModel *TacticsBoardCubit::boards() const
{
    return m_rows->boards();
}

NamedRowsModel *TacticsBoardCubit::backgroundOptionRows() const
{
    return m_rows->backgroundOptions();
}

int TacticsBoardCubit::draftWrites() const
{
    return m_draftStore->writes();
}

bool TacticsBoardCubit::writesDrafts() const
{
    return m_draftStore->isWriting();
}

void TacticsBoardCubit::takeBackgroundOptions()
{
    m_rows->takeBackgroundOptions(view());
}

int TacticsBoardCubit::backgroundColumns(double width) const
{
    return tacticsBackgroundColumns(width);
}

void TacticsBoardCubit::addBoardTitled(const QString &title)
{
    tasks().start(addBoard(title.toStdString()));
}

void TacticsBoardCubit::renameSelected(const QString &title)
{
    const auto trimmed = title.trimmed();
    const auto *current = view();
    // A title of blanks alone is ignored, so a board cannot be renamed to nothing from here.
    if (trimmed.isEmpty() || !current || !current->selectedBoardId)
        return;
    tasks().start(renameBoard(*current->selectedBoardId, trimmed.toStdString()));
}

void TacticsBoardCubit::setSelectedBackground(const QString &reference)
{
    const auto *current = view();
    if (!current || !current->selectedBoardId)
        return;
    // The view's empty text becomes an absent reference, which setBackground takes as removing the
    // background.
    std::optional<std::string> ref;
    if (!reference.isEmpty())
        ref = reference.toStdString();
    tasks().start(setBackground(*current->selectedBoardId, std::move(ref)));
}

void TacticsBoardCubit::unlinkSelected()
{
    const auto *current = view();
    if (current && current->selectedBoardId)
        tasks().start(linkToScene(*current->selectedBoardId));
}

void TacticsBoardCubit::deleteSelected()
{
    const auto *current = view();
    // The id is copied into the coroutine's parameter, so the task does not depend on the
    // selection staying the same.
    if (current && current->selectedBoardId)
        tasks().start(deleteBoard(*current->selectedBoardId));
}

void TacticsBoardCubit::saveDraft()
{
    tasks().start(save());
}

void TacticsBoardCubit::resetDraft()
{
    tasks().start(reset());
}

void TacticsBoardCubit::addFigureOfKind(const QString &kind)
{
    // The figure starts at the centre of the board; a kind that is not recognised adds nothing.
    if (const auto parsed = tacticsFigureKindFromName(kind.toStdString()))
        addFigure({0.5, 0.5}, *parsed);
}

// Takes board units and turns them into fractions: half of tacticsBoardWidth gives 0.5. A drop
// outside the board ends on its edge through the clamp in addFigure.
void TacticsBoardCubit::dropFigure(const QString &kind, double boardX, double boardY)
{
    if (const auto parsed = tacticsFigureKindFromName(kind.toStdString()))
        addFigure({boardX / tacticsBoardWidth, boardY / tacticsBoardHeight}, *parsed);
}

// Turns a movement on screen into a new position. At scale 2 a dx of 40 is 20 board units, which
// divided by tacticsBoardWidth is added to the figure's x. The movement is relative to where the
// figure is now, not to where the drag began.
void TacticsBoardCubit::dragFigure(const QString &id, double dx, double dy, double scale)
{
    // A viewport that is not laid out yet reports scale 0.
    if (scale == 0 || !std::isfinite(scale))
        return;
    const auto *current = view();
    if (!current)
        return;
    const auto key = id.toStdString();
    for (const auto &figure : current->visibleFigures()) {
        if (figure.id == key) {
            moveFigure(key, {figure.x + dx / scale / tacticsBoardWidth,
                             figure.y + dy / scale / tacticsBoardHeight});
            // The loop must end here: moveFigure has replaced the state that current points into.
            return;
        }
    }
}

// Empty text clears a value and other text sets it. A number that does not parse, such as "x7",
// neither sets nor clears, so the figure keeps the one it has; " 7 " is trimmed and stored as 7.
void TacticsBoardCubit::editFigure(const QString &id, const QString &label, const QString &number)
{
    const auto labelText = label.trimmed();
    const auto numberText = number.trimmed();
    bool ok = false;
    const qlonglong parsed = numberText.toLongLong(&ok);
    updateFigure(id.toStdString(), labelText.isEmpty(), numberText.isEmpty(),
                 labelText.isEmpty() ? std::nullopt : std::optional(labelText.toStdString()),
                 ok ? std::optional<std::int64_t>(parsed) : std::nullopt);
}

} // namespace zavro

#include "moc_tactics_board_cubit.cpp"
