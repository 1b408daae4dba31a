#include "core/log/secret_redactor.h"

#include "core/error_report/recording_error_reporter.h"
#include "core/log/ecma_pattern.h"
#include "core/log/log_hub.h"
#include "core/log/log_sanitizer.h"
#include "core/log/zavro_logger.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

struct TextCase
{
    const char *input;
    const char *expected;
};

} // namespace

TEST(SecretRedactor, MasksEveryKindOfSecretInATextAndKeepsTheRest)
{
    const TextCase cases[] = {
        {"login password=hunter2 ok", "login password=[REDACTED] ok"},
        {R"({"password":"hun\"ter","user":"ann"})", R"({"password":"[REDACTED]","user":"ann"})"},
        {R"(body="{\"client_secret\":\"abc\"}")", R"(body="{\"client_secret\":\"[REDACTED]\"}")"},
        {"token: 'abc def' next", "token: '[REDACTED]' next"},
        // The credential is the pair's value: the scheme word goes with it.
        {"Authorization: Bearer abc.def", "Authorization: [REDACTED]"},
        {"x_recorder_key=abc X-Guest-Key: k1 my-Api_Key=9 apiKey=2",
         "x_recorder_key=[REDACTED] X-Guest-Key: [REDACTED] my-Api_Key=[REDACTED] "
         "apiKey=[REDACTED]"},
        {"sdp=v0 candidate: 1 udp", "sdp=[REDACTED] candidate: [REDACTED] udp"},
        {"mysdp=v0 tokens=5 tokenizer=x", "mysdp=v0 tokens=5 tokenizer=x"},
        {"token=abc&page=2;set_cookie=1,x", "token=[REDACTED]&page=2;set_cookie=[REDACTED],x"},
        {"sent Bearer abc123 to host, basic dXNlcg==",
         "sent Bearer [REDACTED] to host, basic [REDACTED]"},
        // A scheme word in another case is a credential only before a token-like value.
        {"BEARER ABC123DEF bearer x-1y basic dTpw", "BEARER [REDACTED] bearer [REDACTED] basic "
                                                    "[REDACTED]"},
        {"Start loading basic navigation state...", "Start loading basic navigation state..."},
        {"Start loading basic settings state", "Start loading basic settings state"},
        {"a bearer of bad news, BASIC MODE, basic v1 view",
         "a bearer of bad news, BASIC MODE, basic v1 view"},
        // After an authorization key the whole value goes, whatever its case or shape.
        {"authorization: bearer abc", "authorization: [REDACTED]"},
        {"PROXY-AUTHORIZATION=basic settings", "PROXY-AUTHORIZATION=[REDACTED]"},
        {R"({"Authorization":"Basic dXNlcg=="})", R"({"Authorization":"[REDACTED]"})"},
        {"jwt eyJhbGc.eyJzdWI.sig_1-x end", "jwt [REDACTED] end"},
        {"xeyJhbGc.eyJzdWI.sig", "xeyJhbGc.eyJzdWI.sig"},
        // ECMAScript white space includes the no-break and em spaces.
        {"password:\u00A0abc", "password:\u00A0[REDACTED]"},
        {"Bearer\u2003abc", "Bearer [REDACTED]"},
        // Only ASCII letters fold: a long s before the key is not a word character of the key.
        {"\u017Fpassword=abc", "\u017Fpassword=[REDACTED]"},
        {"nothing to see", "nothing to see"},
        // Keys, separators and quotings from other languages and tools.
        {"Server=db;Uid=sa;Pwd=Pw9;Encrypt=yes", "Server=db;Uid=sa;Pwd=[REDACTED];Encrypt=yes"},
        {R"({:password => "a b", :user => "ann"})",
         R"({:password => "[REDACTED]", :user => "ann"})"},
        {"run --password s3 --verbose, --token=t1", "run --password [REDACTED] --verbose, "
                                                    "--token=[REDACTED]"},
        {"Passwort: geheim", "Passwort: [REDACTED]"},
        {"secret_key_base=a1 password_digest=b2 password_count=3",
         "secret_key_base=[REDACTED] password_digest=[REDACTED] password_count=3"},
        {R"({"signingKey":"k","sessionid":"s","sessionId":"s-1"})",
         R"({"signingKey":"[REDACTED]","sessionid":"[REDACTED]","sessionId":"s-1"})"},
        {R"(\\\"password\\\":\\\"x y\\\",\\\"n\\\":1)",
         R"(\\\"password\\\":\\\"[REDACTED]\\\",\\\"n\\\":1)"},
        {"&quot;password&quot;:&quot;x y&quot;,&quot;n&quot;:1",
         "&quot;password&quot;:&quot;[REDACTED]&quot;,&quot;n&quot;:1"},
        // A passphrase runs on to the end of its line or field.
        {"passphrase: correct horse battery staple\nnext", "passphrase: [REDACTED]\nnext"},
        {"passphrase=a b c; next=1", "passphrase=[REDACTED]; next=1"},
        {"the password is checked, then the passphrase", "the password is checked, then the "
                                                         "passphrase"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(SecretRedactor::text(c.input), c.expected);
    }
}

TEST(SecretRedactor, KeepsAJsonTextValidJson)
{
    const std::string text = SecretRedactor::text(
        R"({"refresh_token": "r-1", "n": 1, "inner": "{\"password\":\"p\"}"})");
    const Json parsed = Json::parse(text);
    EXPECT_EQ(parsed["refresh_token"], "[REDACTED]");
    EXPECT_EQ(parsed["inner"], R"({"password":"[REDACTED]"})");
    EXPECT_EQ(parsed["n"], 1);
}

TEST(SecretRedactor, MasksTokensInUrlPathsAndQueries)
{
    const TextCase cases[] = {
        {"/claim/ABCDEFGHIJKLMNOP", "/claim/[REDACTED]"},
        {"/claim/ABCDEFGHIJKLMNO", "/claim/ABCDEFGHIJKLMNO"}, // 15 characters are no token
        {"GET /session-shares/abcdefghijklmnop12/status", "GET /session-shares/[REDACTED]/status"},
        {"GET https://go.example/api/links/AbCd1234",
         "GET https://go.example/api/links/[REDACTED]"},
        {"POST /api/links", "POST /api/links"},
        {"/inv/0123456789abcdef_-x /share-cache/Z", "/inv/[REDACTED] /share-cache/Z"},
        {"https://x/a?Token=abc&b=1&GRANT=g&share=s",
         "https://x/a?Token=[REDACTED]&b=1&GRANT=[REDACTED]&share=[REDACTED]"},
        {"/Claim/ABCDEFGHIJKLMNOP", "/Claim/ABCDEFGHIJKLMNOP"}, // the path words are case-sensitive
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(redactSensitiveUrl(c.input), c.expected);
    }
}

TEST(SecretRedactor, JudgesNamesAfterLowerCasingAndReadingDashesAsUnderscores)
{
    const std::pair<const char *, bool> cases[] = {
        {"Authorization", true},
        {"Proxy-Authorization", true},
        {"Set-Cookie", true},
        {"X-Voice-Member-Token", true},
        {"client_secret", true},
        {"MySecretThing", true},
        {"old-passwd", true},
        {"session_token", true},
        {"APIKEY", true},
        {"payload", true},
        {"signingKey", true},
        {"request_signing_key", true},
        {"Pwd", true},
        {"credentials", true},
        {"Passwort", true},
        {"secret_key_base", true},
        {"password_digest", true},
        {"X-Zavro-Report-Key", true},
        // A session cookie counts in one case only; "sessionId" names a recorded session.
        {"sessionid", true},
        {"JSESSIONID", true},
        {"sessionId", false},
        {"session_id", false},
        {"credential_count", false},
        {"tokens", false},
        {"token_count", false},
        {"Content-Type", false},
        {"candidates", false},
        {"", false},
    };
    for (const auto &[name, sensitive] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SecretRedactor::isSensitiveName(name), sensitive);
    }
}

TEST(SecretRedactor, RedactsHeaderValuesKeepingOnlyTheSchemeWord)
{
    const Json headers = {
        {"Authorization", "bearer abc"},  {"Cookie", "a=b"},        {"X-Recorder-Key", 5},
        {"Accept", "text/html"},          {"X-Note", "password=1"}, {"Content-Length", 12},
        {"Proxy-Authorization", nullptr}, {"X-Guest-Key", "Basic"}};
    const Json expected = {{"Authorization", "bearer [REDACTED]"}, {"Cookie", "[REDACTED]"},
                           {"X-Recorder-Key", "[REDACTED]"},       {"Accept", "text/html"},
                           {"X-Note", "password=[REDACTED]"},      {"Content-Length", 12},
                           {"Proxy-Authorization", "[REDACTED]"},  {"X-Guest-Key", "[REDACTED]"}};
    EXPECT_EQ(SecretRedactor::headers(headers).dump(), expected.dump());
}

TEST(SecretRedactor, RedactsPlainDataInOrderDownToItsDepthLimit)
{
    const Json value = {{"user", "ann"},
                        {"password", {{"nested", 1}}},
                        {"notes", {"Bearer abc", 3, true, nullptr}},
                        {"client-secret", "s"}};
    const Json expected = {{"user", "ann"},
                           {"password", "[REDACTED]"},
                           {"notes", {"Bearer [REDACTED]", 3, true, nullptr}},
                           {"client-secret", "[REDACTED]"}};
    EXPECT_EQ(SecretRedactor::redact(value).dump(), expected.dump());

    Json deep = "leaf";
    for (int i = 0; i < 9; ++i)
        deep = Json::array({deep});
    // The leaf sits at depth 9.
    Json walked = SecretRedactor::redact(deep);
    for (int i = 0; i < 9; ++i)
        walked = walked[0];
    EXPECT_EQ(walked, "[DEPTH_LIMIT]");
    Json shallow = Json::array({Json::array({"eyJa.b.c"})});
    EXPECT_EQ(SecretRedactor::redact(shallow)[0][0], "[REDACTED]");
}

// A generated mix of keys, separators, quotes, schemes, URLs and masks, fixed by its seed.
TEST(SecretRedactor, RedactingARedactedTextChangesNothing)
{
    const std::vector<std::string> fragments = {
        "password",
        "=",
        ":",
        " ",
        "\"",
        "'",
        "\\",
        "Bearer",
        "basic",
        "eyJab.cd.ef",
        "https://",
        "u:p@",
        "host",
        "/claim/",
        "ABCDEFGHIJKLMNOPQRST",
        "?token=",
        "&share=",
        "x",
        "[REDACTED]",
        ",",
        ";",
        "}",
        "{",
        "\x1B[0m",
        "Cookie",
        "\n",
        "sdp",
        "\u00A0",
        "api-key",
        "&",
        "?",
        "#",
        "/",
        "secret",
        "_token",
        "-",
        "rtsp://",
        "Set-Cookie: ",
        "\\\"",
        "eyJ",
        ".",
        "Basic ",
        "token",
        "grant=",
        "\t",
        "\u2028",
        "%",
        "pin",
        "%3D",
        "\\u0077",
        "api key",
        "_access_key",
        "=>",
        "--",
        "&quot;",
        "\\\\\\\"",
        "passphrase",
        "sessionid",
        "Pwd",
        "credentials",
        "_digest",
    };
    std::mt19937 random(777);
    std::uniform_int_distribution<std::size_t> pick(0, fragments.size() - 1);
    std::uniform_int_distribution<int> length(1, 14);
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += fragments[pick(random)];
        SCOPED_TRACE(text);
        const std::string once = ZavroLogger::redact(text);
        ASSERT_EQ(ZavroLogger::redact(once), once);
        ASSERT_EQ(SecretRedactor::text(once), once);
        const std::string strict = LogSanitizer::text(text);
        ASSERT_EQ(LogSanitizer::text(strict), strict);
    }
}

namespace {

struct RedactorLogObserver : LogObserver
{
    std::vector<LogRecord> records;
    void onRecord(const LogRecord &record) override { records.push_back(record); }
};

} // namespace

TEST(SecretRedactor, ALoggedPasswordReachesTheObserverAndHistoryRedacted)
{
    auto observer = std::make_shared<RedactorLogObserver>();
    LogHub::instance().setObserver(observer);
    LogHub::instance().clearHistory();
    std::vector<std::string> hooked;
    setLogHook([&](const std::string &, LogLevel, const std::string &message,
                   const std::optional<ErrorInfo> &,
                   const std::optional<std::string> &) { hooked.push_back(message); });

    ZavroLogger("AccountSession")
        .info("sign-in with password=hunter2 at https://h/claim/ABCDEFGHIJKLMNOPQ");

    LogHub::instance().setObserver(nullptr);
    setLogHook({});
    const std::string expected = "sign-in with password=[REDACTED] at https://h/claim/[REDACTED]";
    ASSERT_EQ(observer->records.size(), 1u);
    EXPECT_EQ(observer->records[0].message, expected);
    ASSERT_EQ(LogHub::instance().history().size(), 1u);
    EXPECT_EQ(LogHub::instance().history()[0].message, expected);
    ASSERT_EQ(hooked.size(), 1u);
    EXPECT_EQ(hooked[0], expected);
}

namespace {

// Every way a text leaves the process, each through the pass that guards it.
struct Pass
{
    const char *name;
    std::function<std::string(const std::string &)> apply;
};

std::vector<Pass> everyPass()
{
    return {
        {"console and history", [](const std::string &text) { return ZavroLogger::redact(text); }},
        {"hub history",
         [](const std::string &text) {
             auto &hub = LogHub::instance();
             hub.setConsoleEnabled(false);
             LogRecord record;
             record.message = text;
             record.key = "RedactionTest";
             record.title = "RedactionTest";
             hub.handle(record);
             hub.setConsoleEnabled(true);
             return hub.history().back().message;
         }},
        {"error report message",
         [](const std::string &text) {
             RecordingErrorReporter reporter;
             reporter.captureMessage(text);
             return *reporter.events().back().message;
         }},
        {"error report data",
         [](const std::string &text) {
             return SecretRedactor::redact(Json{{"note", text}}).dump();
         }},
        {"persistent log, boot recovery log",
         [](const std::string &text) { return LogSanitizer::text(text); }},
        {"persistent log record",
         [](const std::string &text) {
             return LogSanitizer::encode(Json{{"message", text}});
         }},
        {"diagnostics metadata",
         [](const std::string &text) {
             return LogSanitizer::context(Json{{"note", text}}).dump();
         }},
    };
}

} // namespace

TEST(Redaction, EveryPassMasksEveryKindOfSecretWithOneRuleSet)
{
    struct Case
    {
        std::string input;
        std::vector<std::string> secrets;
    };
    const Case cases[] = {
        {"GET https://ann:Pw9secretA@box.local/x", {"Pw9secretA"}},
        {"GET https://Tk9secretZZZZZZZZZZZZ@git.local/repo", {"Tk9secret"}},
        {"callback https://box/cb?state=1&code=Cd9secretB", {"Cd9secretB"}},
        {"https://s3.local/o?X-Amz-Credential=Am9secretC&X-Amz-Signature=Am9secretD&sig=Sg9E",
         {"Am9secretC", "Am9secretD", "Sg9E"}},
        // A signed URL's expiry is part of what it signs: with it, a leaked signature can be
        // replayed.
        {"https://cdn.local/v.m3u8?Expires=1700000000&Signature=Sg9secretF2&Key-Pair-Id=K1",
         {"1700000000", "Sg9secretF2"}},
        {"Cookie: sid=Ck9secretF; theme=dark; auth=Ck9secretG", {"Ck9secretF", "Ck9secretG"}},
        {"Set-Cookie: a=Ck9secretH; Path=/", {"Ck9secretH"}},
        {R"({"token": ["Ar9secretI", "Ar9secretJ"], "n": 1})", {"Ar9secretI", "Ar9secretJ"}},
        {R"({\"api_key\":[\"Ar9secretK\",[\"Ar9secretL\"]],\"n\":1})",
         {"Ar9secretK", "Ar9secretL"}},
        {R"({"client_secret": {"value": "Ob9secretM"}})", {"Ob9secretM"}},
        {"Authorization: Token Tk9secretN", {"Tk9secretN"}},
        {R"(Authorization: Digest username="ann", nonce="Dg9nonceO", response="Dg9secretP")",
         {"Dg9nonceO", "Dg9secretP"}},
        {"Proxy-Authorization: Negotiate Ng9secretQ", {"Ng9secretQ"}},
        {"key -----BEGIN RSA PRIVATE KEY-----\nMIIEpAIBAAKCAQEA\nPk9secretR\n"
         "-----END RSA PRIVATE KEY----- loaded",
         {"MIIEpAIBAAKCAQEA", "Pk9secretR"}},
        {R"({"pem": "-----BEGIN PRIVATE KEY-----\nPk9secretS\n-----END PRIVATE KEY-----"})",
         {"Pk9secretS"}},
        {"-----BEGIN OPENSSH PRIVATE KEY-----\nPk9secretT cut before its end", {"Pk9secretT"}},
        {"unlock with passphrase=Pp9secretU", {"Pp9secretU"}},
        {R"({"passphrase": "Pp9 secret V"})", {"Pp9 secret V"}},
        {"sent Bearer Br9secretW.x to host", {"Br9secretW"}},
        {"Server=db.local;Database=zavro;User Id=sa;Pwd=Pw9secretX;", {"Pw9secretX"}},
        {"boot secret_key_base=Sk9secretY signing_key=Sg9secretZ", {"Sk9secretY", "Sg9secretZ"}},
        {R"({"signingKey":"Sg9secretA2","n":1})", {"Sg9secretA2"}},
        {"user password_digest=$2a$12$Dg9secretB2 saved", {"Dg9secretB2"}},
        {R"(params {:password => "Rb9 secret C2", :user => "ann"})", {"Rb9 secret C2"}},
        {"mysqldump --password Cl9secretD2 --all-databases", {"Cl9secretD2"}},
        {"Anmeldung mit Passwort: Gr9secretE2", {"Gr9secretE2"}},
        {R"({"credentials":{"user":"ann","pass":"Cr9secretF2"}})", {"Cr9secretF2"}},
        {R"({"sessionid":"Sn9secretG2","n":1})", {"Sn9secretG2"}},
        {R"(body "{\\\"password\\\":\\\"Tr9secretH2\\\",\\\"n\\\":1}")", {"Tr9secretH2"}},
        {"<pre>{&quot;password&quot;:&quot;Ht9secretI2&quot;}</pre>", {"Ht9secretI2"}},
        {"unlock with passphrase: correct horse battery staple",
         {"correct", "horse", "battery", "staple"}},
        {"POST /api/42/events x-zavro-report-key: Rk9secretJ2", {"Rk9secretJ2"}},
    };
    const auto passes = everyPass();
    for (const auto &c : cases) {
        for (const auto &pass : passes) {
            SCOPED_TRACE(std::string(pass.name) + ": " + c.input);
            const std::string out = pass.apply(c.input);
            for (const auto &secret : c.secrets)
                EXPECT_EQ(out.find(secret), std::string::npos) << out;
        }
        // A second pass changes nothing.
        SCOPED_TRACE(c.input);
        const auto once = SecretRedactor::text(c.input);
        EXPECT_EQ(SecretRedactor::text(once), once);
        const auto strict = LogSanitizer::text(c.input);
        EXPECT_EQ(LogSanitizer::text(strict), strict);
    }

    // Plain texts stay readable in every pass, the words that name secrets included when no
    // value follows them.
    for (const char *plain :
         {"Start loading basic navigation state...", "Token refresh scheduled in 30 s",
          "exit code 3 after 2 retries", "Enter your password to continue", "Passwort vergessen?",
          "credentials are kept in the keychain", "playback resolved sessionId=s-17 mediaId=m-2"}) {
        for (const auto &pass : passes) {
            SCOPED_TRACE(std::string(pass.name) + ": " + plain);
            EXPECT_NE(pass.apply(plain).find(plain), std::string::npos);
        }
    }

    // The readable pass keeps a JSON text JSON, a masked list included.
    const Json parsed =
        Json::parse(SecretRedactor::text(R"({"token": ["a", {"b": "]"}], "n": 1})"));
    EXPECT_EQ(parsed["token"], "[REDACTED]");
    EXPECT_EQ(parsed["n"], 1);
    EXPECT_EQ(SecretRedactor::text("GET https://ann:pw@box.local/x?code=c1&page=2"),
              "GET https://[REDACTED]@box.local/x?code=[REDACTED]&page=2");
}

TEST(Redaction, EveryPassMasksKeysWrittenWithEscapesEncodingsBlanksOrAKeyPartAfterTheWord)
{
    struct Case
    {
        const char *name;
        std::string input;
        std::string secret;
    };
    const Case cases[] = {
        {"a JSON key written with an escape", R"({"pass\u0077ord":"Pw9secretA","n":1})",
         "Pw9secretA"},
        {"an escaped JSON key inside a quoted text", R"(body "{\"t\u006Fken\":\"Tk9secretB\"}")",
         "Tk9secretB"},
        {"every letter escaped", R"({"\u0070\u0069\u006e": "Pn9secretC"})", "Pn9secretC"},
        {"a PIN", "unlock pin=4711 for the box", "4711"},
        {"a PIN code as JSON", R"({"pin_code": "0815", "n": 1})", "0815"},
        {"a PIN as a key's last part", "admin_pin: 9031", "9031"},
        {"a percent-encoded form body", "body password%3DPw9secretD%26user%3Dann", "Pw9secretD"},
        {"a percent-encoded colon", "header x-api-key%3aAk9secretE", "Ak9secretE"},
        {"a key with a blank", "api key: Ak9secretF", "Ak9secretF"},
        {"a key with a blank in JSON", R"({"api key": "Ak9secretG"})", "Ak9secretG"},
        {"a key part after the word", "aws_secret_access_key = Aw9secretH", "Aw9secretH"},
        {"a key part after the word in JSON", R"({"aws_secret_access_key":"Aw9secretI"})",
         "Aw9secretI"},
    };
    const auto passes = everyPass();
    for (const auto &c : cases) {
        for (const auto &pass : passes) {
            SCOPED_TRACE(std::string(pass.name) + ", " + c.name + ": " + c.input);
            const std::string out = pass.apply(c.input);
            EXPECT_EQ(out.find(c.secret), std::string::npos) << out;
        }
    }

    // A second pass changes nothing.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        const auto once = SecretRedactor::text(c.input);
        EXPECT_EQ(SecretRedactor::text(once), once);
        const auto strict = LogSanitizer::text(c.input);
        EXPECT_EQ(LogSanitizer::text(strict), strict);
    }

    // Keys that only look alike keep their values, and an escaped key that names nothing secret
    // stays as it was written.
    for (const char *plain : {"spin=3 turns", "the scene is pinned: yes", "mapping=identity",
                              R"({"n\u0061me": "Ann"})"}) {
        EXPECT_EQ(SecretRedactor::text(std::string(plain)), plain);
        EXPECT_EQ(LogSanitizer::text(std::string(plain)), plain);
    }
    // The readable pass keeps a JSON text JSON.
    const Json parsed = Json::parse(SecretRedactor::text(R"({"pass\u0077ord":"x","n":1})"));
    EXPECT_EQ(parsed["password"], "[REDACTED]");
    EXPECT_EQ(parsed["n"], 1);
    // Plain data and headers judge the names the same way.
    for (const char *name : {"pin", "PIN-Code", "user_pin", "aws_secret_access_key"})
        EXPECT_TRUE(SecretRedactor::isSensitiveName(name)) << name;
    EXPECT_FALSE(SecretRedactor::isSensitiveName("pinned"));
    EXPECT_EQ(LogSanitizer::context(Json{{"user_pin", "1234"}, {"pinned", true}}).dump(),
              R"({"user_pin":"[REDACTED]","pinned":true})");
    const Json named = {{"signingKey", "k"},         {"Pwd", "p"},
                        {"credentials", {{"u", 1}}}, {"sessionid", "s"},
                        {"x-zavro-report-key", "r"}, {"sessionId", "s-1"}};
    const Json masked = {{"signingKey", "[REDACTED]"},         {"Pwd", "[REDACTED]"},
                         {"credentials", "[REDACTED]"},        {"sessionid", "[REDACTED]"},
                         {"x-zavro-report-key", "[REDACTED]"}, {"sessionId", "s-1"}};
    EXPECT_EQ(SecretRedactor::redact(named).dump(), masked.dump());
    EXPECT_EQ(LogSanitizer::context(named).dump(), masked.dump());
}

TEST(Redaction, AReplacementThePatternEngineGivesUpOnSaysSo)
{
    // Catastrophic backtracking runs into PCRE2's match limit.
    const QRegularExpression pattern = ecmaPattern("(a+)+$");
    const auto replace = [&](const QString &text, bool *incomplete) {
        return replaceEach(
            text, pattern, [](const QRegularExpressionMatch &) { return QStringLiteral("X"); },
            incomplete);
    };
    bool incomplete = false;
    EXPECT_EQ(replace(QStringLiteral("aaa"), &incomplete), QStringLiteral("X"));
    EXPECT_FALSE(incomplete);
    const QString hostile = QString(40, QLatin1Char('a')) + QStringLiteral("b");
    EXPECT_EQ(replace(hostile, &incomplete), hostile);
    EXPECT_TRUE(incomplete);

    // What such a text keeps is masked by its shape.
    EXPECT_EQ(SecretRedactor::maskTokenRuns(
                  QStringLiteral("id Zq9xK2mPZq9xK2mP and Donaudampfschifffahrt, a+b")),
              QStringLiteral("id [REDACTED] and Donaudampfschifffahrt, a+b"));
}
