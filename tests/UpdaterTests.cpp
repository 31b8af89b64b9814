#include "App/Updates/Appcast.h"
#include "App/Updates/Updater.h"
#include "support/LocalHttpServer.h"

#include <QtTest>
#include <gmock/gmock.h>

namespace vantrel {
namespace {

using namespace Qt::StringLiterals;
using test::LocalHttpServer;
using ::testing::StartsWith;

QByteArray feed(const QByteArray &channel) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>)" +
           channel + "</channel></rss>";
}

QByteArray item(const QByteArray &shortVersion, const QByteArray &build, const QByteArray &link) {
    return "<item><title>News</title><link>" + link + "</link><sparkle:version>" + build +
           "</sparkle:version><sparkle:shortVersionString>" + shortVersion +
           "</sparkle:shortVersionString><enclosure url=\"https://localhost/v.deb\" length=\"1\" "
           "type=\"application/octet-stream\"/></item>";
}

TEST(AppcastVersionTests, areOrderedByTheirNumbers) {
    // Each is less than the next one.
    const QStringList ascending =
        QString::fromLatin1(" 0.9 1.0-alpha 1.0-beta1 1.0-beta2 1.0-beta10 1.0rc 1.0 1.0.1 1.2 1.10 2 10 "
                            "20260101 202601011200599 99999999999999999999999999")
            .split(u' ');
    for (qsizetype i = 0; i < ascending.size(); ++i)
        for (qsizetype j = 0; j < ascending.size(); ++j)
            EXPECT_EQ(compareVersions(ascending[i], ascending[j]), i <=> j)
                << ascending[i].toStdString() << " and " << ascending[j].toStdString();
    for (const QString &same :
         {u"1.0=1.0.0"_s, u"1=1.0"_s, u"01.002=1.2"_s, u"1-2=1.2"_s, u"1.0 RC1=1.0-rc1"_s, u"v=V"_s})
        EXPECT_EQ(compareVersions(same.section(u'=', 0, 0), same.section(u'=', 1)),
                  std::strong_ordering::equal)
            << same.toStdString();
}

TEST(AppcastVersionTests, theBuildDecidesBetweenEqualVersions) {
    // Versions with their builds, as seen by one who has 1.4/27.
    for (const auto &[versions, areNewer] :
         {std::pair(u"1.4/28 1.4.0/100 1.5/1 1.10/ /28"_s, true), {u"1.4/27 1.4/9 1.3/99 /26 1.4/"_s, false}})
        for (const QString &version : versions.split(u' '))
            EXPECT_EQ(isNewer({version.section(u'/', 0, 0), version.section(u'/', 1)}, {u"1.4"_s, u"27"_s}),
                      areNewer)
                << version.toStdString();
}

TEST(AppcastTests, readsBothFormsOfItems) {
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
    EXPECT_EQ(parsed->link, QUrl(u"https://localhost/all"_s));
    const auto url = [](const QString &path) { return QUrl(u"https://localhost/"_s + path); };
    const QList<AppcastItem> expected{{{u"1.5"_s, u"31"_s}, url(u"1.5"_s), url(u"1.5.zip"_s)},
                                      {{u"1.6"_s, u"40"_s}, QUrl(), url(u"1.6.deb"_s)},
                                      {{QString(), u"29"_s}, QUrl(), QUrl()}}; // "1.4 & more" is no version
    EXPECT_EQ(parsed->items, expected);
    EXPECT_EQ(parsed->newest()->version.label(), u"1.6 (40)"_s);
}

TEST(AppcastTests, leavesOutWhatIsNotForUs) {
    const QByteArray nine = "<sparkle:version>9</sparkle:version>";
    for (const QByteArray &item : QByteArrayList{
             "<item><link>https://localhost/</link></item>",
             "<item>" + QByteArray(nine).replace("9", "new") + "</item>",
             "<item>" + QByteArray(nine).replace("9", "1&lt;b>") + "</item>",
             "<item>" + QByteArray(nine).replace("9", "1\n2") + "</item>",
             "<item>" + QByteArray(nine).replace("9", QByteArray(65, '1')) + "</item>", // too long to show
             "<item>" + nine + "<enclosure url='https://localhost/' sparkle:os='windows'/></item>",
             "<item>" + nine + "<sparkle:channel>beta</sparkle:channel></item>",
             "<item xmlns:sparkle='urn:other'>" + nine + "</item>",
             "<x:item xmlns:x='urn:x'>" + nine + "</x:item>",
         }) {
        const auto parsed = parseAppcast(feed(item));
        ASSERT_TRUE(parsed) << item.toStdString();
        EXPECT_TRUE(parsed->items.isEmpty()) << item.toStdString();
    }
    EXPECT_EQ(parseAppcast(feed("<item>" + nine + "</item>"))->items.size(), 1);
}

TEST(AppcastTests, refusesWhatIsNoFeed) {
    const QByteArray good = feed(item("9.0", "90", "https://localhost/"));
    const QByteArray file =
        "<!DOCTYPE rss [<!ENTITY f SYSTEM \"file:///etc/passwd\">]><rss><channel>&f;</channel></rss>";
    using enum AppcastError;
    for (const auto &[error, texts] : {
             std::pair(malformed,
                       QByteArrayList{"", "404 not found", good.chopped(8), good.left(good.size() / 2),
                                      good + "<more>", feed("<item><link></item></link>"),
                                      feed("<title>&nbsp;</title>"), feed("<title>\xff\xfe</title>"),
                                      feed(QByteArray("<title>\0</title>", 16))}),
             {notAFeed, {"<html><body/></html>", "<rss/>"}},
             {hasDocumentType, {"<!DOCTYPE rss><rss><channel/></rss>", file}},
         })
        for (const QByteArray &xml : texts) {
            const auto parsed = parseAppcast(xml);
            ASSERT_FALSE(parsed) << xml.toStdString();
            EXPECT_EQ(parsed.error(), error) << xml.toStdString();
        }
    const QByteArray deep = QByteArray("<a>").repeated(100'000) + QByteArray("</a>").repeated(100'000);
    EXPECT_TRUE(parseAppcast(feed(deep))) << "depth costs no stack";
}

class UpdaterTests : public ::testing::Test {
protected:
    LocalHttpServer::Answer answer;
    LocalHttpServer server{LocalHttpServer::Transport::tls};
    Updater::Configuration configuration{.feed = server.url(u"/feed"_s),
                                         .installed = {u"1.4"_s, u"27"_s},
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

TEST_F(UpdaterTests, offersANewerVersion) {
    answer.body =
        feed(item("1.3", "99", "https://localhost/old") + item("1.10", "30", "https://localhost/get"));
    const UpdateResult result = check();
    ASSERT_EQ(result.kind, UpdateResult::Kind::available) << result.reason.toStdString();
    EXPECT_EQ(result.available, (AppVersion{u"1.10"_s, u"30"_s}));
    EXPECT_EQ(result.downloadPage, QUrl(u"https://localhost/get"_s));
    const UpdateMessage message = describe(result, configuration.installed);
    EXPECT_EQ(message.detail, u"Vantrel 1.10 (30) can be downloaded. You have 1.4 (27)."_s);
    EXPECT_EQ(message.actionLabel, u"Open Download Page"_s);
    EXPECT_THAT(server.heads.value(0).toStdString(), StartsWith("GET /feed HTTP/1.1\r\n"));
}

TEST_F(UpdaterTests, opensOnlySafePages) {
    // The items' file lies on https://localhost/v.deb, so that it is what is left when the link is not safe.
    const QString safe = u"https://vantrelapp.com/download?v=2#linux"_s;
    for (const QString &link :
         {safe, u"http://localhost/get"_s, u"https://elsewhere.example/get"_s,
          u"https://vantrelapp.com.elsewhere.example/"_s, u"https://localhost@elsewhere.example/"_s,
          u"https://user:secret@localhost/"_s, u"file:///etc/passwd"_s, u"javascript:alert(1)"_s,
          u"/relative"_s, u""_s}) {
        answer.body = feed(item("2.0", "50", link.toLatin1()));
        EXPECT_EQ(check().downloadPage, QUrl(link == safe ? safe : u"https://localhost/v.deb"_s))
            << link.toStdString();
    }
    answer.body = feed(
        item("2.0", "50", "http://localhost/get").replace("https://localhost/v.deb", "http://localhost/"));
    const UpdateResult result = check();
    EXPECT_EQ(result.kind, UpdateResult::Kind::failed);
    EXPECT_EQ(result.reason,
              u"Version 2.0 (50) is available, but the update feed names no safe address to get it from."_s);
}

TEST_F(UpdaterTests, followsRedirectsOnTheSameHostOnly) {
    const char *notSecure = "The update server redirects to an address that is not HTTPS.";
    for (const auto &[location, reason] : // without one it is followed
         {std::pair(QByteArray("/moved"), ""),
          {server.url(u"/moved"_s).toEncoded(), ""},
          {server.url(u"/moved"_s, u"127.0.0.1"_s).toEncoded(),
           "The update server redirects to another host, 127.0.0.1."},
          {"http://localhost/moved", notSecure},
          {"file:///etc/passwd", notSecure},
          {"/loop", "The update server redirects too often."}}) {
        answer = {.status = 302, .body = {}, .location = location};
        const UpdateResult result = check();
        EXPECT_EQ(result.reason.toStdString(), reason) << location.toStdString();
        EXPECT_EQ(result.kind == UpdateResult::Kind::available, result.reason.isEmpty());
    }
    for (const QByteArray &request : server.heads)
        EXPECT_FALSE(request.contains("Host: 127.0.0.1")) << "the other host was asked";
}

TEST_F(UpdaterTests, refusesBadAnswers) {
    const QByteArray good = feed(item("2.0", "50", "https://localhost/get"));
    const auto padded = [&](qint64 size) {
        QByteArray large = good;
        return large.insert(large.indexOf("<title>") + 7, QByteArray(size - good.size(), 'x'));
    };
    const QByteArray entities = "<!DOCTYPE rss [<!ENTITY a 'b'>]>" + good.mid(good.indexOf("<rss"));
    const char *tooLarge = "The update feed is larger than 1 MB.";
    using Answer = LocalHttpServer::Answer;
    for (const auto &[sent, reason] :
         {std::pair(Answer{.status = 404, .body = good}, "The update server answered with status 404."),
          {{.body = padded(Updater::maximumFeedSize)}, ""},
          {{.body = padded(Updater::maximumFeedSize + 1)}, tooLarge},
          {{.body = padded(20 * Updater::maximumFeedSize), .announcesLength = false}, tooLarge},
          {{.body = good.chopped(5)}, "The update feed is damaged."},
          {{.body = entities}, "The update feed contains a document type, which is not allowed."},
          {{.body = "<html/>"}, "The update server did not answer with an update feed."}}) {
        answer = sent;
        EXPECT_EQ(check().reason.toStdString(), reason) << sent.body.size();
    }
    answer = {.body = good, .missing = 100};
    EXPECT_THAT(check().reason.toStdString(), StartsWith("The update server could not be reached: "));
    server.behaviour = LocalHttpServer::silence();
    configuration.timeout = std::chrono::milliseconds(300);
    EXPECT_EQ(check().reason, u"The update server did not answer in time."_s);
}

TEST_F(UpdaterTests, insistsOnASecureConnection) {
    answer.body = feed(item("2.0", "50", "https://localhost/get"));
    configuration.tls.reset(); // the system's does not know the server's certificate
    EXPECT_THAT(check().reason.toStdString(),
                StartsWith("The connection to the update server is not secure: "));
    EXPECT_TRUE(server.heads.isEmpty());

    configuration.tls = LocalHttpServer::trustingConfiguration();
    configuration.feed.setScheme(u"http"_s);
    EXPECT_EQ(check().reason, u"The address of the update feed is not an HTTPS address."_s);
    EXPECT_TRUE(server.heads.isEmpty());
}

TEST_F(UpdaterTests, offersOneCheckAtATime) {
    answer.body = feed("");
    Updater updater(configuration);
    QSignalSpy changes(&updater, &Updater::canCheckForUpdatesChanged);
    QSignalSpy checked(&updater, &Updater::checked);
    EXPECT_FALSE(updater.canCheckForUpdates());
    updater.checkForUpdates();
    EXPECT_EQ(changes.count(), 0) << "not started yet";

    updater.start();
    for (int check = 0; check < 2; ++check) {
        EXPECT_TRUE(updater.canCheckForUpdates());
        updater.checkForUpdates();
        updater.checkForUpdates(); // while the first is under way
        ASSERT_TRUE(checked.wait());
    }
    EXPECT_EQ(server.heads.size(), 2);
    EXPECT_EQ(changes, (QList<QVariantList>{{true}, {false}, {true}, {false}, {true}}));

    Updater none({});
    none.start();
    EXPECT_FALSE(none.canCheckForUpdates()) << "a build without a feed";

    server.behaviour = LocalHttpServer::silence();
    updater.checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.heads.size() == 3; }));
} // and is given up: the sanitizers see what is left behind

} // namespace
} // namespace vantrel
