/*
 * Tests the cubit that creates a scene link together with handleShareState, which turns its states
 * into clipboard text and notices. The fixture listens to the cubit, records the index of each
 * state and passes the state to the handler. After a result the handler brings the cubit back to
 * idle, so a finished run shows as three states. ScriptedCreateLink supplies the answer and can
 * hold it back to keep the cubit in its creating state.
 */
#include "app/features/sharing/share_cubit.h"
#include "app/shared/notices/app_notice_center.h"
#include "core/async/timer_source.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

using namespace zavro;
using zavro::test::runUntil;

namespace {

/// The link use case with a scripted answer, held until `release` when asked.
class ScriptedCreateLink final : public CreateShareLinkUseCase
{
public:
    Result<std::string> answer = std::string("https://go.example/AbCdEfGh");
    int calls = 0;

    // A started but unfinished promise serves as the gate: call() suspends on its future until
    // release() finishes it.
    void hold()
    {
        m_gate = std::make_shared<QPromise<void>>();
        m_gate->start();
    }
    void release()
    {
        // The member is cleared before the gate is finished, so code resumed by finish() finds no
        // gate, and a second release(), as from the fixture's destructor, does nothing.
        if (auto gate = std::exchange(m_gate, nullptr))
            gate->finish();
    }
    QCoro::Task<Result<std::string>> call(ShareScenePayload) override
    {
        ++calls;
        // The local copy keeps the promise alive across the suspension, after release() has
        // emptied the member.
        if (auto gate = m_gate) {
            auto future = gate->future();
            co_await future;
        }
        auto result = answer;
        co_return result;
    }

private:
    std::shared_ptr<QPromise<void>> m_gate;
};

ShareScenePayload payload()
{
    ShareScenePayload p;
    p.sessionId = "s1";
    p.videoId = "v1";
    return p;
}

class ShareCubitTest : public ::testing::Test
{
protected:
    ShareCubitTest()
    {
        m_feedback = m_cubit.states().listen([this](const ShareState &state) {
            // Recorded before handling, because handling resets the cubit and that state could
            // otherwise be noted ahead of this one. The indexes are 0 for idle, 1 for creating, 2
            // for ready and 3 for a refusal.
            m_seen.push_back(state.index());
            handleShareState({&m_cubit, m_notices,
                              [this](const QString &text) { m_clipboard = text.toStdString(); }},
                             state);
        });
    }
    ~ShareCubitTest() override
    {
        // Lets a call that is still held run to its end; then the listener goes before the cubit
        // and the notices it uses.
        m_use->release();
        m_feedback.cancel();
        m_cubit.close();
        m_notices->dispose();
    }
    std::vector<std::string> noticeTexts() const
    {
        std::vector<std::string> texts;
        // Joins text and duration, as in "Link copied/2000", so one comparison covers both. A
        // notice read here must have a duration.
        for (const auto &spec : m_notices->visible())
            texts.push_back(spec.message + "/" + std::to_string(spec.duration->count()));
        return texts;
    }

    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<AppNoticeCenter> m_notices = std::make_shared<AppNoticeCenter>(m_timers);
    std::shared_ptr<ScriptedCreateLink> m_use = std::make_shared<ScriptedCreateLink>();
    // Declared after m_use, since members are initialised in this order and the cubit takes the
    // use case.
    ShareCubit m_cubit{m_use};
    Subscription m_feedback;
    std::vector<std::size_t> m_seen;
    std::string m_clipboard;
};

TEST_F(ShareCubitTest, AReadyLinkGoesToTheClipboardWithItsNoticeAndTheCubitIsIdleAgain)
{
    m_use->hold();
    m_cubit.createLink(payload());
    m_cubit.createLink(payload());
    EXPECT_TRUE(std::holds_alternative<ShareCreating>(m_cubit.state()));
    m_use->release();
    runUntil([&] { return std::holds_alternative<ShareIdle>(m_cubit.state()); });

    EXPECT_EQ(m_use->calls, 1) << "a second tap while creating is ignored";
    EXPECT_EQ(m_clipboard, "https://go.example/AbCdEfGh");
    EXPECT_EQ(noticeTexts(), std::vector<std::string>{"Link copied/2000"});
    // Creating, ready, idle again after the feedback.
    EXPECT_EQ(m_seen, (std::vector<std::size_t>{1, 2, 0}));
}

TEST_F(ShareCubitTest, ARefusalSaysTheLinkFailedAndWhatTheUserCanDoAndNothingIsCopied)
{
    m_use->answer = Failure::unauthorized();
    m_cubit.createLink(payload());
    // Three recorded states mean the whole run is over: creating, refused, idle.
    runUntil([&] { return m_seen.size() >= 3; });

    EXPECT_EQ(m_seen, (std::vector<std::size_t>{1, 3, 0}));
    EXPECT_TRUE(m_clipboard.empty());
    EXPECT_EQ(noticeTexts(),
              std::vector<std::string>{"Could not create link. Your sign-in has expired. Sign in "
                                       "again and try again./3000"});
}

TEST_F(ShareCubitTest, AResultAfterTheMenuClosedChangesNothing)
{
    m_use->hold();
    m_cubit.createLink(payload());
    // Closed before the release, so the answer reaches a cubit that no longer accepts it and the
    // state stays at creating.
    m_cubit.close();
    m_use->release();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    EXPECT_TRUE(std::holds_alternative<ShareCreating>(m_cubit.state()));
    EXPECT_TRUE(m_clipboard.empty());
    EXPECT_TRUE(m_notices->visible().empty());
}

} // namespace
