#include "App/Updates/Appcast.h"
#include "App/Updates/Updater.h"
#include "support/LocalHttpServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <array>

namespace vantrel {
namespace {

using test::LocalHttpServer;

constexpr auto rss =
    R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>)";

QByteArray feed(const QByteArray &channel) {
    return rss + channel + "</channel></rss>";
}

QByteArray item(const QByteArray &shortVersion, const QByteArray &build, const QByteArray &link) {
    return "<item><title>News</title><link>" + link + "</link><sparkle:version>" + build +
           "</sparkle:version><sparkle:shortVersionString>" + shortVersion +
           "</sparkle:shortVersionString><enclosure url=\"https://localhost/v.deb\" length=\"1\" "
           "type=\"application/octet-stream\"/></item>";
}

TEST(AppcastVersions, AreOrderedByTheirNumbers) {
    // Each is less than the next one.
    const QStringList ascending =
        QString::fromLatin1(" 0.9 1.0-alpha 1.0-beta1 1.0-beta2 1.0-beta10 1.0rc 1.0 1.0.1 1.2 1.10 2 10 "
                            "20260101 202601011200599 99999999999999999999999999")
            .split(u' ');
    for (qsizetype i = 0; i < ascending.size(); ++i)
        for (qsizetype j = 0; j < ascending.size(); ++j)
            EXPECT_EQ(compareVersions(ascending[i], ascending[j]), i <=> j)
                << ascending[i].toStdString() << " and " << ascending[j].toStdString();
    for (const auto &[left, right] : {std::pair{"1.0", "1.0.0"},
                                      {"1", "1.0"},
                                      {"01.002", "1.2"},
                                      {"1-2", "1.2"},
                                      {"1.0 RC1", "1.0-rc1"},
                                      {"v", "V"}})
        EXPECT_EQ(compareVersions(QString::fromLatin1(left), QString::fromLatin1(right)),
                  std::strong_ordering::equal)
            << left << " and " << right;
}

TEST(AppcastVersions, TheBuildDecidesBetweenEqualVersions) {
    struct Case {
        AppVersion candidate;
        bool newer;
    };
    const AppVersion installed{QStringLiteral("1.4"), QStringLiteral("27")};
    const auto version = [](const char *shortVersion, const char *build) {
        return AppVersion{QString::fromLatin1(shortVersion), QString::fromLatin1(build)};
    };
    for (const Case &test :
         {Case{version("1.4", "28"), true}, Case{version("1.4", "27"), false},
          Case{version("1.4.0", "100"), true}, Case{version("1.4", "9"), false},
          Case{version("1.5", "1"), true}, Case{version("1.10", ""), true}, Case{version("1.3", "99"), false},
          Case{version("", "28"), true}, Case{version("", "26"), false}, Case{version("1.4", ""), false}})
        EXPECT_EQ(isNewer(test.candidate, installed), test.newer) << test.candidate.label().toStdString();
}

TEST(Appcast, ReadsBothFormsOfItems) {
    const auto parsed = parseAppcast(feed(R"(
        <title>Changes</title><link> https://localhost/all </link><language>en</language>
        <item><title>1.5</title><link>https://localhost/1.5</link><pubDate>today</pubDate>
            <description><![CDATA[<h1>&bad; news</h1>]]></description>
            <sparkle:version> 31 </sparkle:version><sparkle:shortVersionString>1.5</sparkle:shortVersionString>
            <enclosure url="https://localhost/1.5.zip" length="12" type="x/y"/></item>
        <item><enclosure url="https://localhost/1.6.deb" sparkle:version="40" sparkle:shortVersionString="1.6"
            sparkle:os="linux"/></item>
        <item><sparkle:version>30</sparkle:version><sparkle:shortVersionString>1.4 &amp; more</sparkle:shortVersionString></item>
        <item><sparkle:version>29</sparkle:version></item>)"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->link, QUrl(QStringLiteral("https://localhost/all")));
    const QList<AppcastItem> expected{
        {{QStringLiteral("1.5"), QStringLiteral("31")},
         QUrl(QStringLiteral("https://localhost/1.5")),
         QUrl(QStringLiteral("https://localhost/1.5.zip"))},
        {{QStringLiteral("1.6"), QStringLiteral("40")},
         QUrl(),
         QUrl(QStringLiteral("https://localhost/1.6.deb"))},
        {{QString(), QStringLiteral("29")}, QUrl(), QUrl()}, // "1.4 & more" is no version
    };
    EXPECT_EQ(parsed->items, expected);
    EXPECT_EQ(parsed->newest()->version.label(), QStringLiteral("1.6 (40)"));
}

TEST(Appcast, LeavesOutWhatIsNotForUs) {
    struct Case {
        const char *what;
        const char *item;
    };
    const std::string longVersion =
        "<item><sparkle:version>" + std::string(65, '1') + "</sparkle:version></item>";
    for (const Case &test : {
             Case{"no version", "<item><link>https://localhost/</link></item>"},
             Case{"no digits", "<item><sparkle:version>new</sparkle:version></item>"},
             Case{"markup", "<item><sparkle:version>1&lt;b></sparkle:version></item>"},
             Case{"two lines", "<item><sparkle:version>1\n2</sparkle:version></item>"},
             Case{"too long to show", longVersion.c_str()},
             Case{"another system",
                  "<item><sparkle:version>9</sparkle:version><enclosure url='https://localhost/' "
                  "sparkle:os='windows'/></item>"},
             Case{"a beta channel",
                  "<item><sparkle:version>9</sparkle:version><sparkle:channel>beta</sparkle:channel></item>"},
             Case{"another namespace",
                  "<item xmlns:sparkle='urn:other'><sparkle:version>9</sparkle:version></item>"},
             Case{"an item in a foreign element",
                  "<x:item xmlns:x='urn:x'><sparkle:version>9</sparkle:version></x:item>"},
         }) {
        const auto parsed = parseAppcast(feed(test.item));
        ASSERT_TRUE(parsed) << test.what;
        EXPECT_TRUE(parsed->items.isEmpty()) << test.what;
    }
}

TEST(Appcast, RefusesWhatIsNoFeed) {
    const QByteArray good = feed(item("9.0", "90", "https://localhost/"));
    QByteArray bomb = "<!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\">";
    for (char level = 'b'; level < 'k'; ++level) {
        const QByteArray reference = "&" + QByteArray(1, static_cast<char>(level - 1)) + ";";
        bomb += "<!ENTITY " + QByteArray(1, level) + " \"" + reference.repeated(10) + "\">";
    }
    bomb += "]><rss><channel><title>&j;</title></channel></rss>";
    struct Case {
        const char *what;
        QByteArray xml;
        AppcastError error;
    };
    for (const Case &test : {
             Case{"nothing", "", AppcastError::malformed},
             Case{"text", "404 not found", AppcastError::malformed},
             Case{"cut off", good.chopped(8), AppcastError::malformed},
             Case{"cut off in the middle", good.left(good.size() / 2), AppcastError::malformed},
             Case{"followed by garbage", good + "<more>", AppcastError::malformed},
             Case{"elements crossed", feed("<item><link></item></link>"), AppcastError::malformed},
             Case{"an undeclared entity", feed("<title>&nbsp;</title>"), AppcastError::malformed},
             Case{"not UTF-8", feed("<title>\xff\xfe</title>"), AppcastError::malformed},
             Case{"a zero byte", feed(QByteArray("<title>\0</title>", 16)), AppcastError::malformed},
             Case{"a page", "<html><body/></html>", AppcastError::notAFeed},
             Case{"no channel", "<rss/>", AppcastError::notAFeed},
             Case{"a document type", "<!DOCTYPE rss>" + QByteArray("<rss><channel/></rss>"),
                  AppcastError::hasDocumentType},
             Case{"a file as an entity",
                  "<!DOCTYPE rss [<!ENTITY f SYSTEM "
                  "\"file:///etc/passwd\">]><rss><channel>&f;</channel></rss>",
                  AppcastError::hasDocumentType},
             Case{"entities that multiply", bomb, AppcastError::hasDocumentType},
         }) {
        const auto parsed = parseAppcast(test.xml);
        ASSERT_FALSE(parsed) << test.what;
        EXPECT_EQ(parsed.error(), test.error) << test.what;
    }
    const auto deep =
        parseAppcast(feed(QByteArray("<a>").repeated(100'000) + QByteArray("</a>").repeated(100'000)));
    EXPECT_TRUE(deep) << "depth costs no stack";
}

class UpdaterTest : public ::testing::Test {
protected:
    LocalHttpServer::Answer answer;
    LocalHttpServer server{LocalHttpServer::Transport::tls};
    Updater::Configuration configuration{.feed = server.url(QStringLiteral("/feed")),
                                         .installed = {QStringLiteral("1.4"), QStringLiteral("27")},
                                         .tls = LocalHttpServer::trustingConfiguration()};

    void SetUp() override {
        server.behaviour = [this](QTcpSocket *socket) {
            LocalHttpServer::answer(server.path() == "/feed" ? answer : elsewhere(server.path()))(socket);
        };
    }

    static LocalHttpServer::Answer elsewhere(const QByteArray &path) {
        if (path == "/moved")
            return {.body = feed(item("1.5", "30", "https://localhost/get"))};
        if (path == "/loop")
            return {.status = 302, .body = {}, .location = "/loop"};
        return {.status = 404, .body = "nothing here"};
    }

    /// Runs one check and gives its outcome.
    UpdateResult check() {
        Updater updater(configuration);
        updater.start();
        QSignalSpy checked(&updater, &Updater::checked);
        updater.checkForUpdates();
        EXPECT_TRUE(checked.count() == 1 || checked.wait()) << "the check never ended";
        return checked.isEmpty() ? UpdateResult{} : checked.constFirst().constFirst().value<UpdateResult>();
    }
};

TEST_F(UpdaterTest, OffersANewerVersion) {
    answer.body =
        feed(item("1.3", "99", "https://localhost/old") + item("1.10", "30", "https://localhost/get"));
    const UpdateResult result = check();
    ASSERT_EQ(result.kind, UpdateResult::Kind::available) << result.reason.toStdString();
    EXPECT_EQ(result.available, (AppVersion{QStringLiteral("1.10"), QStringLiteral("30")}));
    EXPECT_EQ(result.downloadPage, QUrl(QStringLiteral("https://localhost/get")));
    const UpdateMessage message = describe(result, configuration.installed);
    EXPECT_EQ(message.detail, QStringLiteral("Vantrel 1.10 (30) can be downloaded. You have 1.4 (27)."));
    EXPECT_EQ(message.actionLabel, QStringLiteral("Open Download Page"));
    ASSERT_EQ(server.heads.size(), 1);
    EXPECT_THAT(server.heads.constFirst().toStdString(), ::testing::StartsWith("GET /feed HTTP/1.1\r\n"));
    EXPECT_FALSE(server.heads.constFirst().contains("Cookie"));
}

TEST_F(UpdaterTest, OpensOnlySafePages) {
    struct Case {
        const char *link;
        const char *page; ///< empty: refused
    };
    // The items' file lies on https://localhost/v.deb, so that it is what is left when the link is not safe.
    for (const Case &test : {
             Case{"https://vantrelapp.com/download?v=2#linux", "https://vantrelapp.com/download?v=2#linux"},
             Case{"http://localhost/get", "https://localhost/v.deb"},
             Case{"https://elsewhere.example/get", "https://localhost/v.deb"},
             Case{"https://vantrelapp.com.elsewhere.example/", "https://localhost/v.deb"},
             Case{"https://localhost@elsewhere.example/", "https://localhost/v.deb"},
             Case{"https://user:secret@localhost/", "https://localhost/v.deb"},
             Case{"file:///etc/passwd", "https://localhost/v.deb"},
             Case{"javascript:alert(1)", "https://localhost/v.deb"},
             Case{"/relative", "https://localhost/v.deb"},
             Case{"", "https://localhost/v.deb"},
         }) {
        answer.body = feed(item("2.0", "50", test.link));
        EXPECT_EQ(check().downloadPage, QUrl(QString::fromLatin1(test.page))) << test.link;
    }
    answer.body = feed(
        item("2.0", "50", "http://localhost/get").replace("https://localhost/v.deb", "http://localhost/"));
    const UpdateResult result = check();
    EXPECT_EQ(result.kind, UpdateResult::Kind::failed);
    EXPECT_EQ(
        result.reason,
        QStringLiteral(
            "Version 2.0 (50) is available, but the update feed names no safe address to get it from."));
}

TEST_F(UpdaterTest, FollowsRedirectsOnTheSameHostOnly) {
    struct Case {
        QByteArray location;
        const char *reason; ///< empty: followed
    };
    const QByteArray other = server.url(QStringLiteral("/moved"), QStringLiteral("127.0.0.1")).toEncoded();
    for (const Case &test : {
             Case{"/moved", ""},
             Case{server.url(QStringLiteral("/moved")).toEncoded(), ""},
             Case{other, "The update server redirects to another host, 127.0.0.1."},
             Case{"http://localhost/moved", "The update server redirects to an address that is not HTTPS."},
             Case{"file:///etc/passwd", "The update server redirects to an address that is not HTTPS."},
             Case{"/loop", "The update server redirects too often."},
         }) {
        answer = {.status = 302, .body = {}, .location = test.location};
        const UpdateResult result = check();
        EXPECT_EQ(result.reason.toStdString(), test.reason) << test.location.toStdString();
        EXPECT_EQ(result.kind == UpdateResult::Kind::available, result.reason.isEmpty());
    }
    for (const QByteArray &request : server.heads)
        EXPECT_FALSE(request.contains("Host: 127.0.0.1")) << "the other host was asked";
}

TEST_F(UpdaterTest, RefusesBadAnswers) {
    const QByteArray good = feed(item("2.0", "50", "https://localhost/get"));
    const auto padded = [&](qint64 size) {
        QByteArray large = good;
        return large.insert(large.indexOf("<title>") + 7, QByteArray(size - good.size(), 'x'));
    };
    const char *tooLarge = "The update feed is larger than 1 MB.";
    struct Case {
        const char *what;
        LocalHttpServer::Answer answer;
        const char *reason;
    };
    for (const Case &test : {
             Case{"missing", {.status = 404, .body = good}, "The update server answered with status 404."},
             Case{"broken server",
                  {.status = 503, .body = good},
                  "The update server answered with status 503."},
             Case{"exactly 1 MB", {.body = padded(Updater::maximumFeedSize)}, ""},
             Case{"a byte more", {.body = padded(Updater::maximumFeedSize + 1)}, tooLarge},
             Case{"far too large", {.body = padded(20 * Updater::maximumFeedSize)}, tooLarge},
             Case{"far too large, unannounced",
                  {.body = padded(20 * Updater::maximumFeedSize), .announcesLength = false},
                  tooLarge},
             Case{"malformed", {.body = good.chopped(5)}, "The update feed is damaged."},
             Case{"entities",
                  {.body = "<!DOCTYPE rss [<!ENTITY a 'b'>]>" + good.mid(good.indexOf("<rss"))},
                  "The update feed contains a document type, which is not allowed."},
             Case{"a page", {.body = "<html/>"}, "The update server did not answer with an update feed."},
         }) {
        answer = test.answer;
        EXPECT_EQ(check().reason.toStdString(), test.reason) << test.what;
    }
    answer = {.body = good, .missing = 100};
    EXPECT_THAT(check().reason.toStdString(),
                ::testing::StartsWith("The update server could not be reached: "));
    server.behaviour = LocalHttpServer::silence();
    configuration.timeout = std::chrono::milliseconds(300);
    EXPECT_EQ(check().reason, QStringLiteral("The update server did not answer in time."));
}

TEST_F(UpdaterTest, InsistsOnASecureConnection) {
    answer.body = feed(item("2.0", "50", "https://localhost/get"));
    configuration.tls.reset(); // the system's does not know the server's certificate
    EXPECT_THAT(check().reason.toStdString(),
                ::testing::StartsWith("The connection to the update server is not secure: "));
    EXPECT_TRUE(server.heads.isEmpty());

    configuration.tls = LocalHttpServer::trustingConfiguration();
    configuration.feed.setScheme(QStringLiteral("http"));
    EXPECT_EQ(check().reason, QStringLiteral("The address of the update feed is not an HTTPS address."));
    EXPECT_TRUE(server.heads.isEmpty());
}

TEST_F(UpdaterTest, OffersOneCheckAtATime) {
    answer.body = feed("");
    Updater updater(configuration);
    QSignalSpy changes(&updater, &Updater::canCheckForUpdatesChanged);
    QSignalSpy checked(&updater, &Updater::checked);
    EXPECT_FALSE(updater.canCheckForUpdates());
    updater.checkForUpdates();
    EXPECT_EQ(changes.count(), 0) << "not started yet";

    updater.start();
    EXPECT_TRUE(updater.canCheckForUpdates());
    updater.checkForUpdates();
    EXPECT_FALSE(updater.canCheckForUpdates());
    updater.checkForUpdates();
    ASSERT_TRUE(checked.wait());
    EXPECT_TRUE(updater.canCheckForUpdates());
    updater.checkForUpdates();
    ASSERT_TRUE(checked.wait());
    EXPECT_EQ(server.heads.size(), 2);
    QList<bool> values;
    for (const QList<QVariant> &change : changes)
        values.append(change.constFirst().toBool());
    EXPECT_EQ(values, QList<bool>({true, false, true, false, true}));

    Updater none({});
    none.start();
    EXPECT_FALSE(none.canCheckForUpdates()) << "a build without a feed";
}

TEST_F(UpdaterTest, CanBeGivenUpAtAnyMoment) {
    server.behaviour = LocalHttpServer::silence();
    auto updater = std::make_unique<Updater>(configuration);
    updater->start();
    updater->checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !server.heads.isEmpty(); }));
    updater.reset(); // the sanitizers see what is left behind
    QCoreApplication::processEvents();
}

} // namespace
} // namespace vantrel
