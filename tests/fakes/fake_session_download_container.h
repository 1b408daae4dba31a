#pragma once

#include "domain/features/downloads/session_download_container.h"
#include "domain/features/downloads/storage_full_sheet.h"

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

/// What the fake state holders of one test share: the state the test sets, the toggle answers it
/// scripts, and what reached them.
struct FakeSessionDownloads
{
    BehaviorSubject<SessionDownloadState> state{SessionDownloadState{SessionDownloadLoading{}}};
    /// Answers of the next toggles in order; once empty a toggle succeeds and flips the switch.
    std::deque<Result<void>> toggleAnswers;
    /// The answer of every diagnostics export.
    Result<std::string> diagnostics = std::string("diagnostics");
    int toggles = 0;
    int deletes = 0;
    int exports = 0;
    int closes = 0;
    std::vector<std::pair<std::string, std::string>> created;

    /// The loaded view changed by `change`, published as the new state.
    template <typename Change> void updateView(Change change)
    {
        auto view = std::get<SessionDownloadView>(state.value());
        change(view);
        state.add(SessionDownloadState{std::move(view)});
    }
    /// Ends a deletion the way the real one does: files gone, downloads off.
    void finishDeleting()
    {
        updateView([](SessionDownloadView &view) {
            view.deleting = false;
            view.downloadEnabled = false;
            view.progress.reset();
        });
    }
};

class FakeSessionDownloadContainer : public SessionDownloadContainer
{
public:
    explicit FakeSessionDownloadContainer(std::shared_ptr<FakeSessionDownloads> downloads)
        : m_downloads(std::move(downloads))
    {}

    SessionDownloadState state() const override { return m_downloads->state.value(); }
    Stream<SessionDownloadState> watch() override { return m_downloads->state.stream(); }
    QCoro::Task<Result<void>> toggleDownload() override
    {
        auto downloads = m_downloads;
        ++downloads->toggles;
        if (!downloads->toggleAnswers.empty()) {
            auto answer = downloads->toggleAnswers.front();
            downloads->toggleAnswers.pop_front();
            if (!answer)
                co_return answer;
        }
        downloads->updateView(
            [](SessionDownloadView &view) { view.downloadEnabled = !view.downloadEnabled; });
        co_return Result<void>{};
    }
    /// Marks the view deleting; the test ends the deletion with `finishDeleting`.
    QCoro::Task<> deleteFiles() override
    {
        auto downloads = m_downloads;
        ++downloads->deletes;
        downloads->updateView([](SessionDownloadView &view) { view.deleting = true; });
        co_return;
    }
    QCoro::Task<Result<std::string>> exportDiagnostics() override
    {
        auto downloads = m_downloads;
        ++downloads->exports;
        co_return downloads->diagnostics;
    }
    void close() override { ++m_downloads->closes; }

private:
    std::shared_ptr<FakeSessionDownloads> m_downloads;
};

class FakeSessionDownloadContainerFactory : public SessionDownloadContainerFactory
{
public:
    std::shared_ptr<FakeSessionDownloads> downloads = std::make_shared<FakeSessionDownloads>();

    std::unique_ptr<SessionDownloadContainer> create(std::string entityId,
                                                     std::string sessionId) override
    {
        downloads->created.emplace_back(std::move(entityId), std::move(sessionId));
        return std::make_unique<FakeSessionDownloadContainer>(downloads);
    }
};

/// A storage-full sheet that records the failures it was shown for and answers as scripted
/// (no answer left: nothing was freed).
class FakeStorageFullSheet : public StorageFullSheet
{
public:
    std::vector<FailureKind> shown;
    std::deque<bool> answers;

    QCoro::Task<bool> show(Failure failure) override
    {
        shown.push_back(failure.kind());
        bool freed = false;
        if (!answers.empty()) {
            freed = answers.front();
            answers.pop_front();
        }
        co_return freed;
    }
};

} // namespace zavro
