/*
 * Checks the logic behind a session card without opening a window: which picture it loads and
 * under which key, its category and duration texts, its colours and the upload and download
 * indicators. The static functions are tested with tables of cases, and the models are built over
 * small service structs with hand-driven clocks, timers and subjects. A model subscribes when it
 * is constructed, so the tests prepare the services first, then push events or move time and read
 * the model again. Whatever the service lambdas capture by reference is declared before the model
 * and therefore outlives it.
 */
#include "app/features/entity/view/widgets/session_card.h"
#include "app/features/entity/view/widgets/session_transfer_model.h"

#include "app/shared/l10n/app_localizations.h"
#include "core/time/iso_time.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <limits>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid ISO time.
Clock::time_point cardAt(const char *iso)
{
    return parseIsoTime(iso)->time;
}

// The key can be set without a thumbnail. The table below needs this to show that a default
// picture does not take over the session's key.
EntitySession cardSessionWith(std::optional<std::string> thumbnail,
                              std::optional<std::string> cacheKey = std::nullopt)
{
    EntitySession s;
    s.uuid = "s1";
    s.name = "Cup final";
    s.type = "game";
    s.thumbnail = std::move(thumbnail);
    s.thumbnailCacheKey = std::move(cacheKey);
    return s;
}

// The default pictures are keyed by locale, here de and en_US. There is no entry for fr, which one
// case depends on.
EntitySceneContainerConfig gameConfig()
{
    EntitySceneContainerConfig config;
    config.color = 0xFF1565C0;
    config.displayName = "Matches";
    config.canFilter = true;
    config.defaultImages = {{"de", "https://cdn.example/game_de.jpg"},
                            {"en_US", "https://cdn.example/game_en.jpg"}};
    return config;
}

// Loaded once and kept for the whole run, because the models' services hand these texts out by
// reference.
const AppLocalizations &cardEnglish()
{
    static const auto texts = loadAppLocalizations("en").value();
    return *texts;
}

} // namespace

TEST(SessionCardThumbnail, DecodesToThePhysicalHeightOfItsSlotOrAtFullSize)
{
    // The extent is the slot height times the pixel ratio, rounded up: 100.2 at 1.5 is 150.3 and
    // becomes 151, and 0.5 at 1.0 becomes 1, so a tiny slot never asks for zero pixels.
    EXPECT_EQ(SessionCardThumbnail::decodeExtent(100.0, 2.0), 200);
    EXPECT_EQ(SessionCardThumbnail::decodeExtent(100.2, 1.5), 151);
    EXPECT_EQ(SessionCardThumbnail::decodeExtent(0.5, 1.0), 1);
    // A height that is zero, negative, infinite or not a number gives no extent, which means
    // decoding at full size. The check has to come before any conversion to an integer, which is
    // undefined for infinity and NaN.
    for (double extent : {0.0, -4.0, std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(SessionCardThumbnail::decodeExtent(extent, 2.0), std::nullopt) << extent;
    EXPECT_EQ(SessionCardThumbnail::decodeExtent(100.0, std::numeric_limits<double>::infinity()),
              std::nullopt);
}

TEST(SessionCardThumbnail, TheSessionsPictureWinsThenTheTypesDefaultForTheLocaleElseNone)
{
    // With no box connected, plain http is refused for every host in this table.
    const std::optional<std::string> noBox;
    const struct
    {
        const char *name;
        EntitySession session;
        std::optional<EntitySceneContainerConfig> config;
        const char *locale;
        // An empty choice means neither URL nor key. The refused pictures also expect it although
        // the configuration has a German default: the default replaces a missing picture, not a
        // rejected one.
        SessionThumbnailChoice expected;
    } cases[] = {
        {"own picture with its key",
         cardSessionWith("https://cdn.example/t.jpg?sig=1", "v1:official"),
         gameConfig(),
         "de",
         {"https://cdn.example/t.jpg?sig=1", "v1:official"}},
        {"default for German, never with a key",
         cardSessionWith(std::nullopt, "v1:official"),
         gameConfig(),
         "de",
         {"https://cdn.example/game_de.jpg", std::nullopt}},
        {"default for the US locale",
         cardSessionWith(std::nullopt),
         gameConfig(),
         "en_US",
         {"https://cdn.example/game_en.jpg", std::nullopt}},
        {"no entry for the locale", cardSessionWith(std::nullopt), gameConfig(), "fr", {}},
        {"no configuration", cardSessionWith(std::nullopt), std::nullopt, "de", {}},
        {"plain http from elsewhere",
         cardSessionWith("http://cdn.example/t.jpg", "k"),
         gameConfig(),
         "de",
         {}},
        {"a file on this device", cardSessionWith("file:///etc/passwd"), gameConfig(), "de", {}},
        {"a data picture", cardSessionWith("data:image/png;base64,AAAA"), gameConfig(), "de", {}},
        {"not a URL at all", cardSessionWith("::::"), gameConfig(), "de", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SessionCardThumbnail::choose(c.session, c.config, c.locale, noBox), c.expected);
    }
}

TEST(SessionCardThumbnail, PlainHttpLoadsOnlyFromTheConnectedBox)
{
    // The URL carries a port and the box is given by host alone, so the comparison must look at
    // the host part of the URL.
    const auto session = cardSessionWith("http://192.168.4.1:8080/thumb/s1.jpg", "v1:initial");
    EXPECT_EQ(
        SessionCardThumbnail::choose(session, std::nullopt, "de", std::string("192.168.4.1")).url,
        session.thumbnail);
    // Another address on the same network is not the box, so the picture is refused.
    EXPECT_EQ(
        SessionCardThumbnail::choose(session, std::nullopt, "de", std::string("192.168.4.9")).url,
        std::nullopt);
    // Without a connected box there is nothing to match, and plain http is refused again.
    EXPECT_EQ(SessionCardThumbnail::choose(session, std::nullopt, "de", std::nullopt).url,
              std::nullopt);
}

TEST(SessionCardThumbnail, ASignedQueryStringIsNeverTheStorageKey)
{
    // With the session's key a renewed signature finds the stored picture.
    EXPECT_EQ(SessionCardThumbnail::storageKey({"https://cdn.example/t.jpg?sig=1", "v1:official"}),
              "v1:official");
    // Without one, the URL is the key, but never its signature (nor credentials).
    const auto first =
        SessionCardThumbnail::storageKey({"https://cdn.example/a/t.jpg?X-Signature=abc#x", {}});
    // Differs from the first URL in its signature and adds a user and password, while the first
    // one has a fragment. All of these are dropped, so both come down to scheme, host and path and
    // find the same stored file.
    const auto renewed =
        SessionCardThumbnail::storageKey({"https://u:p@cdn.example/a/t.jpg?X-Signature=def", {}});
    EXPECT_EQ(first, "https://cdn.example/a/t.jpg");
    EXPECT_EQ(renewed, first);
}

TEST(SessionCategoryLabel, NamesTheThreeTypesAndFallsBackToTheDisplayName)
{
    // For the three known types the passed name is ignored, which is why it is a mere x. An
    // unknown type such as scouting shows the name it was given.
    EXPECT_EQ(sessionCategoryLabel(cardEnglish(), "game", "x"), "Matches");
    EXPECT_EQ(sessionCategoryLabel(cardEnglish(), "training", "x"), "Trainings");
    EXPECT_EQ(sessionCategoryLabel(cardEnglish(), "analysis", "x"), "Analyses");
    EXPECT_EQ(sessionCategoryLabel(cardEnglish(), "scouting", "Scouting"), "Scouting");
}

TEST(CoveredDurationBadge, CountsTheUnionOfTheIntervalsOnce)
{
    // All intervals in this table have an end, so this time has no bearing on the results. It
    // counts for open intervals, as in the next test.
    const auto now = cardAt("2026-03-01T12:00:00Z");
    const struct
    {
        const char *name;
        std::vector<MediaInterval> intervals;
        // No value means that there is no badge at all. The first case shows the union: 10:00 to
        // 10:30 and 10:20 to 11:10 cover 70 minutes, hence 1h10m, while adding 30 and 50 would
        // give 80. Less than a minute reads <1m, whole hours drop the minutes, and an interval
        // that ends before it starts counts for nothing.
        std::optional<QString> text;
    } cases[] = {
        {"overlapping",
         {{cardAt("2026-03-01T10:00:00Z"), cardAt("2026-03-01T10:30:00Z")},
          {cardAt("2026-03-01T10:20:00Z"), cardAt("2026-03-01T11:10:00Z")}},
         QStringLiteral("1h10m")},
        {"forty seconds",
         {{cardAt("2026-03-01T10:00:00Z"), cardAt("2026-03-01T10:00:40Z")}},
         QStringLiteral("<1m")},
        {"whole hours",
         {{cardAt("2026-03-01T08:00:00Z"), cardAt("2026-03-01T10:00:00Z")}},
         QStringLiteral("2h")},
        {"an end before the start",
         {{cardAt("2026-03-01T10:00:00Z"), cardAt("2026-03-01T09:00:00Z")}},
         std::nullopt},
        {"none", {}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(coveredDurationText(cardEnglish(), c.intervals, now), c.text);
    }
}

TEST(CoveredDurationBadge, AnOpenRecordingGrowsWithEachThirtySecondTick)
{
    auto now = cardAt("2026-03-01T10:59:00Z");
    auto timers = std::make_shared<ManualTimerSource>();
    SessionCardServices services;
    services.localizations = []() -> const AppLocalizations & { return cardEnglish(); };
    // Captures the variable by reference, so the test moves the card's clock by changing now.
    // Clock and timers are separate and have to be moved together.
    services.clock = [&now] { return now; };
    services.timers = timers;
    auto session = cardSessionWith(std::nullopt);
    // An interval without an end is a recording still running, and it is counted up to the clock's
    // time.
    session.videoIntervals = {{cardAt("2026-03-01T10:00:00Z"), std::nullopt}};
    SessionCardModel card("team-1", session, std::nullopt, services);
    int changes = 0;
    QObject::connect(&card, &SessionCardModel::textsChanged, [&changes] { ++changes; });
    EXPECT_EQ(card.badgeText(), "59m");

    // The clock moves before the timers, because the tick reads it. At 10:59:30 the minutes are
    // rounded down, so the text stays 59m although the change signal is sent.
    now += 30s;
    timers->advance(30s);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(card.badgeText(), "59m");
    // The second tick lands on 11:00:00, a full 60 minutes, and the text turns into 1h.
    now += 30s;
    timers->advance(30s);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(card.badgeText(), "1h");

    // Once the recording has ended the badge stops ticking.
    card.setVideoIntervals({{cardAt("2026-03-01T10:00:00Z"), cardAt("2026-03-01T11:00:00Z")}});
    // Counted after setVideoIntervals, which may send a signal of its own. From here on even five
    // minutes, enough for ten ticks, must add none.
    const int afterEnd = changes;
    now += 5min;
    timers->advance(5min);
    EXPECT_EQ(changes, afterEnd);
    EXPECT_EQ(card.badgeText(), "1h");
}

TEST(SessionCardModel, TitleBandRelevanceAndWorkspaceLocation)
{
    const auto now = cardAt("2026-03-01T12:00:00Z");
    SessionCardServices services;
    services.localizations = []() -> const AppLocalizations & { return cardEnglish(); };
    services.clock = [now] { return now; };
    auto session = cardSessionWith(std::nullopt);
    session.opponentName = "Tigers";
    // Starts 30 hours before now and has no media, which together leave the card outside the
    // relevance window.
    session.startTime = now - 30h;
    // The type's colour has the channels 21, 101 and 192, and the expected grey of 87 weights them
    // by brightness. Their plain average would be about 104. The blank in the team id is there for
    // the encoding check below.
    SessionCardModel grey("team 1", session, gameConfig(), services);
    EXPECT_EQ(grey.title(), "Tigers");
    // Outside the relevance window the band is the grey of the type's colour.
    EXPECT_EQ(grey.bandColor(), QColor(87, 87, 87));
    EXPECT_EQ(grey.titleColor(), QColor(Qt::white));
    EXPECT_FALSE(grey.relevant());
    EXPECT_TRUE(grey.longPressEnabled());
    // The ids are encoded twice. The blank in the team id first becomes %20, then the whole key is
    // encoded as one path segment, which turns each colon into %3A and the percent sign into %25,
    // giving %2520.
    EXPECT_EQ(grey.workspaceLocation(), "/home/scene-container/session%3Ateam%25201%3As1");

    // Media alone makes the card relevant: the start time is still 30 hours back, yet the band now
    // has the type's full colour.
    session.hasMedia = true;
    SessionCardModel relevant("team 1", session, gameConfig(), services);
    EXPECT_TRUE(relevant.relevant());
    EXPECT_EQ(relevant.bandColor(), QColor::fromRgba(0xFF1565C0));
    // Without a configuration there is no type colour, so the band colour is an invalid QColor
    // even though the card is relevant.
    SessionCardModel coloured("entity_inbox_local", session, std::nullopt, services);
    EXPECT_TRUE(coloured.relevant());
    EXPECT_FALSE(coloured.bandColor().isValid());
    EXPECT_FALSE(coloured.longPressEnabled());
}

TEST(SessionCardModel, APictureThatFailsShowsTheDefault)
{
    SessionCardServices services;
    // Starts as a running download, 10 of 100. A new subscriber gets this value at once, so the
    // card begins in its loading state.
    BehaviorSubject<Result<FileCacheEvent>> fetched{
        Result<FileCacheEvent>(FileCacheProgress{"k", 10, 100})};
    std::vector<std::pair<std::string, std::string>> asked;
    // Notes what the card asks for. The key it passes on is the session's cache key, not the
    // signed URL.
    services.fetchPicture = [&](std::string url, std::string key) {
        asked.emplace_back(url, key);
        return fetched.stream();
    };
    SessionCardModel card("team-1",
                          cardSessionWith("https://cdn.example/t.jpg?sig=1", "v1:official"),
                          std::nullopt, services);
    // The constructor itself starts the fetch, and does so once.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().second, "v1:official");
    EXPECT_FALSE(card.showsDefaultPicture());
    EXPECT_TRUE(card.pictureSource().isEmpty()) << "nothing shows while loading";
    fetched.add(Result<FileCacheEvent>(FileCacheFile{"v1:official", "/tmp/cache/t.jpg"}));
    EXPECT_EQ(card.pictureSource(), QUrl::fromLocalFile("/tmp/cache/t.jpg"));
    // A failure after the file has arrived replaces the picture that was already showing.
    fetched.add(Result<FileCacheEvent>(Failure::network("gone")));
    EXPECT_TRUE(card.showsDefaultPicture());
    EXPECT_TRUE(card.pictureFailed()) << "the football pitch, whatever the team's sport";
}

TEST(SessionCardModel, TheTypesDefaultPictureFollowsTheLanguageOfTheViews)
{
    static const auto german = defaultAppLocalizations();
    // The services read the language through this pointer. Changing it alone tells the card
    // nothing; the test calls retranslate() to make it look again.
    const AppLocalizations *current = german.get();
    SessionCardServices services;
    services.localizations = [&]() -> const AppLocalizations & { return *current; };
    std::vector<std::string> asked;
    // Never gets past its first progress event, so the cards stay in loading and the test can
    // concentrate on which URLs are requested.
    BehaviorSubject<Result<FileCacheEvent>> never{
        Result<FileCacheEvent>(FileCacheProgress{"k", 0, 100})};
    services.fetchPicture = [&](std::string url, std::string) {
        asked.push_back(url);
        return never.stream();
    };
    auto config = gameConfig();
    // Replaces the map of gameConfig, whose English entry is keyed en_US, with one keyed by the
    // bare language.
    config.defaultImages = {{"de", "https://cdn.example/game_de.jpg"},
                            {"en", "https://cdn.example/game_en.jpg"}};
    SessionCardModel card("team-1", cardSessionWith(std::nullopt), config, services);
    SessionCardModel own("team-1", cardSessionWith("https://cdn.example/own.jpg"), config,
                         services);
    using Urls = std::vector<std::string>;
    EXPECT_EQ(asked, (Urls{"https://cdn.example/game_de.jpg", "https://cdn.example/own.jpg"}));
    EXPECT_EQ(card.thumbnail().cacheKey, std::nullopt) << "a default picture has no cache key";

    // English: the English default is fetched; the session's own picture stays as it is.
    current = &cardEnglish();
    // Both cards are told, but just one new URL appears: the card with its own picture makes the
    // same choice as before and does not fetch again.
    card.retranslate();
    own.retranslate();
    EXPECT_EQ(asked, (Urls{"https://cdn.example/game_de.jpg", "https://cdn.example/own.jpg",
                           "https://cdn.example/game_en.jpg"}));
    // The English picture is still loading, which is not a reason to show the default one.
    EXPECT_FALSE(card.showsDefaultPicture());

    // A language without an entry: the asset picture, nothing fetched.
    config.defaultImages.erase("de");
    current = german.get();
    // The German entry was removed above and German is current again, so this card finds nothing
    // to load and the list stays at three requests.
    SessionCardModel without("team-1", cardSessionWith(std::nullopt), config, services);
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_TRUE(without.showsDefaultPicture());
    // Having no picture is not a failure. The previous test covers the other way to the default
    // picture, where a fetch went wrong and this flag is true.
    EXPECT_FALSE(without.pictureFailed());
}

namespace {

// The total is fixed at 100 seconds, so the seconds passed in read as percent: 40s is a ring of
// 0.4. Without media the list stays empty, as before the first file is known.
SessionDownloadProgress downloadOf(DownloadStatus status, std::chrono::milliseconds downloaded,
                                   bool withMedia = true, bool unavailable = false)
{
    SessionDownloadProgress p;
    p.sessionId = "s1";
    p.status = status;
    p.sourceUnavailable = unavailable;
    if (withMedia) {
        MediaDownloadProgress m;
        m.mediaId = "m1";
        m.totalDuration = 100s;
        m.downloadedDuration = downloaded;
        p.media.push_back(m);
    }
    return p;
}

// A free function rather than a coroutine lambda: the argument is copied into the coroutine frame,
// whereas captures would live in the lambda object and could be gone when it resumes.
QCoro::Task<Result<bool>> cardAnswer(bool marked)
{
    co_return marked;
}

} // namespace

TEST(SessionTransferIndicators, TheDownloadIndicatorFollowsMarkAndProgress)
{
    const struct
    {
        const char *name;
        bool marked;
        std::optional<SessionDownloadProgress> progress;
        DownloadIndicatorKind kind;
        // Compared for the Ring kind alone. A value of -1 stands for a spinning ring without a
        // known share: a pending download spins even with 40 of 100 seconds present, and so does
        // one that has nothing yet.
        double ring;
        // No value means that the colour is not checked for that case.
        std::optional<TransferColor> iconColor;
    } cases[] = {
        {"unmarked and idle", false, downloadOf(DownloadStatus::Idle, 0s),
         DownloadIndicatorKind::NoDownload, 0, std::nullopt},
        {"unmarked, no progress", false, std::nullopt, DownloadIndicatorKind::NoDownload, 0,
         std::nullopt},
        {"marked, no progress yet", true, std::nullopt, DownloadIndicatorKind::Waiting, 0,
         TransferColor::Grey},
        {"marked, no media yet", true, downloadOf(DownloadStatus::Downloading, 0s, false),
         DownloadIndicatorKind::Waiting, 0, TransferColor::Grey},
        {"source unavailable", false, downloadOf(DownloadStatus::Paused, 10s, true, true),
         DownloadIndicatorKind::Unavailable, 0, TransferColor::Orange},
        {"pending spins", true, downloadOf(DownloadStatus::Pending, 40s),
         DownloadIndicatorKind::Ring, -1, TransferColor::Grey},
        {"nothing downloaded spins", true, downloadOf(DownloadStatus::Downloading, 0s),
         DownloadIndicatorKind::Ring, -1, TransferColor::Strong},
        {"downloading", false, downloadOf(DownloadStatus::Downloading, 40s),
         DownloadIndicatorKind::Ring, 0.4, TransferColor::Strong},
        {"completed", true, downloadOf(DownloadStatus::Completed, 100s),
         DownloadIndicatorKind::Ring, 1.0, TransferColor::Strong},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A case without progress is turned into the notFound failure, the form in which the
        // stream reports that there is no download.
        BehaviorSubject<Result<SessionDownloadProgress>> progress{
            c.progress ? Result<SessionDownloadProgress>(*c.progress)
                       : Result<SessionDownloadProgress>(Failure::notFound("none"))};
        SessionTransferServices services;
        services.watchDownload = [&progress](std::string) { return progress.stream(); };
        const bool marked = c.marked;
        services.isMarked = [marked](std::string) { return cardAnswer(marked); };
        SessionTransferModel model("s1", services);
        // The mark is answered by a coroutine, so pending events are run before the indicator is
        // read.
        QCoreApplication::processEvents();
        const auto indicator = model.downloadIndicator();
        EXPECT_EQ(indicator.kind, c.kind);
        if (c.kind == DownloadIndicatorKind::Ring) {
            EXPECT_DOUBLE_EQ(indicator.progress, c.ring);
        }
        if (c.iconColor) {
            EXPECT_EQ(indicator.iconColor, *c.iconColor);
        }
    }
}

TEST(SessionTransferIndicators, TheUploadIndicatorShowsOnlyWhileSomethingHappens)
{
    const struct
    {
        const char *name;
        // Filled by position: phase, share, finished segments, total segments. With 3 of 10
        // segments the ring is 0.3 although the share is 0.0, and without a total the ring spins
        // at -1.
        std::optional<UploadProgress> progress;
        bool shown;
        double ring;
        const char *tooltip;
    } cases[] = {
        {"none", std::nullopt, false, 0, ""},
        {"pending", UploadProgress{UploadPhase::Pending}, false, 0, ""},
        {"excluded", UploadProgress{UploadPhase::Excluded}, false, 0, ""},
        {"uploading by segments", UploadProgress{UploadPhase::Uploading, 0.0, 3, 10}, true, 0.3,
         "Uploading (3/10)"},
        {"uploading without a total", UploadProgress{UploadPhase::Uploading, 0.0, 3}, true, -1,
         "Uploading"},
        {"uploaded", UploadProgress{UploadPhase::Uploaded, 1.0}, true, 1.0, "In the cloud"},
        {"failed", UploadProgress{UploadPhase::Error}, true, 0, "Upload failed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BehaviorSubject<Result<std::optional<UploadProgress>>> upload{
            Result<std::optional<UploadProgress>>(c.progress)};
        SessionTransferServices services;
        services.watchUpload = [&upload](std::string) { return upload.stream(); };
        SessionTransferModel model("s1", services);
        const auto indicator = model.uploadIndicator();
        EXPECT_EQ(indicator.shown, c.shown);
        // Ring and tooltip have no agreed value while the indicator is hidden, so they are not
        // compared.
        if (!c.shown)
            continue;
        EXPECT_EQ(indicator.tooltip, c.tooltip);
        // A failed upload has no meaningful ring either; its tooltip is what counts.
        if (c.progress->phase != UploadPhase::Error) {
            EXPECT_DOUBLE_EQ(indicator.progress, c.ring);
        }
    }
}
