#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/testing/harness.h"
#include "host/testing/loopback_http_server.h"
#include "host/web/web_fetch.h"

namespace {

using host::WebLimits;
using host::WebRequest;
using host::WebSource;
using host::testing::Harness;
using host::testing::HttpResponse;
using host::testing::LoopbackHttpServer;

// Runs frames until the request ends or ten seconds pass; returns how many ran.
int runUntilDone(Harness& h, const WebRequest& request) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int frames = 0;
    while (!request.isDone() && std::chrono::steady_clock::now() < deadline) {
        h.step();
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return frames;
}

std::string png(int width, int height, const std::vector<unsigned char>& rgba) {
    std::string out;
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    EXPECT_TRUE(stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4));
    return out;
}

// A temporary folder removed with the test.
struct TempDir {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("reefguard-web-" + std::to_string(::getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { std::filesystem::create_directories(path); }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories((path / name).parent_path());
        std::ofstream(path / name, std::ios::binary) << text;
        return "file://" + (path / name).string();
    }
};

TEST(WebFetch, TextArrivesWithItsStatusAndCompleteProgress) {
    LoopbackHttpServer server;
    server.serveText("/feed.xml", "<games/>", "application/xml");
    Harness h;
    auto request = h.runtime().web().fetchText(server.url("/feed.xml"));
    EXPECT_FALSE(request->isDone()) << "the transfer moves on in frames, not in the call";
    runUntilDone(h, *request);
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->text(), "<games/>");
    EXPECT_EQ(request->status(), 200);
    EXPECT_EQ(request->progress(), 1.0);
    EXPECT_EQ(server.requestCount("/feed.xml"), 1);
    EXPECT_EQ(h.runtime().web().activeCount(), 0u);
}

TEST(WebFetch, HttpErrorsAndAServerThatIsGoneGiveAnErrorText) {
    LoopbackHttpServer server;
    LoopbackHttpServer gone;
    const std::string goneAddress = gone.url("/feed.xml");
    gone.stop();
    Harness h;
    struct Case {
        std::string address;
        std::string errorPart;
        int status;
    };
    for (const Case& c : {Case{server.url("/missing.xml"), "HTTP 404", 404}, Case{goneAddress, "", 0}}) {
        SCOPED_TRACE(c.address);
        auto request = h.runtime().web().fetchText(c.address);
        runUntilDone(h, *request);
        ASSERT_TRUE(request->isDone());
        EXPECT_NE(request->error(), "");
        EXPECT_NE(request->error().find(c.errorPart), std::string::npos) << request->error();
        EXPECT_EQ(request->status(), c.status);
        EXPECT_LT(request->progress(), 1.0);
    }
}

TEST(WebFetch, AStalledServerIsCutOffByTheTotalTimeoutWhileFramesRun) {
    LoopbackHttpServer server;
    HttpResponse stalled;
    stalled.body = std::string(1000, 'a');
    stalled.stall = true;
    stalled.bytesBeforeStall = 400;
    server.serve("/slow.xml", stalled);
    server.serveText("/quick.xml", "quick");
    Harness h;
    WebLimits limits;
    limits.connectTimeoutSeconds = 1.0;
    limits.totalTimeoutSeconds = 0.3;
    h.runtime().web().setLimits(limits);

    auto slow = h.runtime().web().fetchText(server.url("/slow.xml"));
    h.step();
    EXPECT_FALSE(slow->isDone()) << "a frame never waits for the network";
    auto quick = h.runtime().web().fetchText(server.url("/quick.xml"));
    double seenWhileRunning = 0.0;
    int frames = 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!slow->isDone() && std::chrono::steady_clock::now() < deadline) {
        seenWhileRunning = slow->progress();
        h.step();
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(slow->isDone());
    EXPECT_GT(frames, 2);
    EXPECT_NEAR(seenWhileRunning, 0.4, 1e-9) << "received over announced";
    EXPECT_NE(slow->error().find("timed out"), std::string::npos) << slow->error();
    EXPECT_LT(slow->progress(), 1.0);
    EXPECT_EQ(slow->text(), "");
    EXPECT_TRUE(quick->isDone()) << "a stalled server does not hold up other requests";
    EXPECT_EQ(quick->text(), "quick");
}

TEST(WebFetch, ABodyLargerThanTheLimitIsCutOff) {
    LoopbackHttpServer server;
    Harness h;
    WebLimits limits;
    limits.maxBytes = 4096;
    h.runtime().web().setLimits(limits);
    for (bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "announced length" : "no length announced");
        HttpResponse big;
        big.fillerBytes = 1 << 20;
        big.announceLength = announced;
        const std::string path = announced ? "/announced.bin" : "/unannounced.bin";
        server.serve(path, big);
        auto request = h.runtime().web().fetchText(server.url(path));
        runUntilDone(h, *request);
        ASSERT_TRUE(request->isDone());
        EXPECT_NE(request->error().find("too large"), std::string::npos) << request->error();
        EXPECT_LT(request->progress(), 1.0);
        EXPECT_LE(request->text().size(), limits.maxBytes);
    }
}

TEST(WebFetch, RedirectsAreFollowedUpToTheLimit) {
    LoopbackHttpServer server;
    Harness h;
    struct Case {
        int hops;
        int limit;
        bool arrives;
    };
    int row = 0;
    for (const Case& c : {Case{2, 2, true}, Case{3, 2, false}, Case{1, 0, false}}) {
        SCOPED_TRACE("hops " + std::to_string(c.hops) + ", limit " + std::to_string(c.limit));
        const std::string prefix = "/r" + std::to_string(row++) + "/hop";
        for (int i = 0; i < c.hops; ++i) {
            HttpResponse hop;
            hop.status = 302;
            hop.location = prefix + std::to_string(i + 1);
            server.serve(prefix + std::to_string(i), hop);
        }
        server.serveText(prefix + std::to_string(c.hops), "arrived");
        WebLimits limits;
        limits.maxRedirects = c.limit;
        h.runtime().web().setLimits(limits);
        auto request = h.runtime().web().fetchText(server.url(prefix + "0"));
        runUntilDone(h, *request);
        ASSERT_TRUE(request->isDone());
        EXPECT_EQ(request->error().empty(), c.arrives) << request->error();
        EXPECT_EQ(request->text() == "arrived", c.arrives);
        EXPECT_EQ(request->progress() == 1.0, c.arrives);
    }
}

TEST(WebFetch, ARedirectCanNeverReachALocalFile) {
    TempDir dir;
    const std::string secret = dir.write("secret.txt", "local secret");
    LoopbackHttpServer server;
    HttpResponse toFile;
    toFile.status = 302;
    toFile.location = secret;
    server.serve("/feed.xml", toFile);
    Harness h;
    auto request = h.runtime().web().fetchText(server.url("/feed.xml"));
    runUntilDone(h, *request);
    ASSERT_TRUE(request->isDone());
    EXPECT_NE(request->error(), "");
    EXPECT_EQ(request->text().find("local secret"), std::string::npos);
    EXPECT_LT(request->progress(), 1.0);
}

TEST(WebFetch, ADocumentMayNameOnlyRemoteAddresses) {
    LoopbackHttpServer server;
    server.serveText("/feeds/thumbs/a.txt", "thumb");
    const WebSource feed = WebSource::readFrom(server.url("/feeds/f.xml"));
    const WebSource configured = WebSource::configured();
    Harness h;
    struct Case {
        const WebSource* source;
        std::string address;
        bool fetched;
    };
    const Case cases[] = {
        {&feed, "thumbs/a.txt", true},
        {&feed, "  " + server.url("/feeds/thumbs/a.txt") + "\n", true},
        {&feed, "file:///etc/hostname", false},
        {&feed, "FILE:///etc/hostname", false},
        {&feed, "javascript:alert(1)", false},
        {&feed, "data:text/plain,hi", false},
        {&feed, "ftp://127.0.0.1/x", false},
        {&configured, "javascript:alert(1)", false},
        {&configured, "ftp://127.0.0.1/x", false},
        {&configured, "data:text/plain,hi", false},
        {&configured, "feeds/thumbs/a.txt", false},
        {&configured, server.url("/feeds/thumbs/a\nb.txt"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.source == &feed ? "from the feed: " : "configured: ") + c.address);
        auto request = h.runtime().web().fetchText(c.address, *c.source);
        if (!c.fetched) {
            EXPECT_TRUE(request->isDone()) << "refused before any transfer starts";
            EXPECT_EQ(request->error().rfind("address not allowed: ", 0), 0u) << request->error();
            EXPECT_LT(request->progress(), 1.0);
            continue;
        }
        runUntilDone(h, *request);
        EXPECT_EQ(request->error(), "");
        EXPECT_EQ(request->address(), server.url("/feeds/thumbs/a.txt"));
        EXPECT_EQ(request->text(), "thumb");
    }
    EXPECT_EQ(server.requestCount("/feeds/thumbs/a.txt"), 2);
}

TEST(WebFetch, AConfiguredFileFeedReadsThePicturesNextToIt) {
    TempDir dir;
    // A player's install folder may well have a space in its name.
    const std::string feed = dir.write("my games/promo/feed.xml", "<games/>");
    const std::string elsewhere = dir.write("elsewhere.txt", "not for feeds");
    dir.write("my games/promo/thumbs/t t.txt", "next to it");
    Harness h;
    auto request = h.runtime().web().fetchText(feed);
    runUntilDone(h, *request);
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->text(), "<games/>");
    EXPECT_EQ(request->status(), 0);
    EXPECT_EQ(request->progress(), 1.0);

    auto thumb = h.runtime().web().fetchText("thumbs/t t.txt", WebSource::readFrom(feed));
    runUntilDone(h, *thumb);
    EXPECT_EQ(thumb->error(), "");
    EXPECT_EQ(thumb->text(), "next to it");

    auto absolute = h.runtime().web().fetchText(elsewhere, WebSource::readFrom(feed));
    EXPECT_TRUE(absolute->isDone());
    EXPECT_NE(absolute->error(), "") << "even a local document names no absolute local file";
}

TEST(WebFetch, AnImageIsDecodedIntoPixels) {
    // 3 x 2: red, green, blue / white, black, half-transparent grey.
    const std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                             255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 128};
    LoopbackHttpServer server;
    HttpResponse picture;
    picture.contentType = "image/png";
    picture.body = png(3, 2, rgba);
    server.serve("/thumb.png", picture);
    Harness h;
    auto request = h.runtime().web().fetchImage(server.url("/thumb.png"));
    runUntilDone(h, *request);
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->progress(), 1.0);
    const host::Texture& texture = request->texture();
    EXPECT_EQ(texture.width, 3);
    EXPECT_EQ(texture.height, 2);
    ASSERT_TRUE(texture.pixels);
    EXPECT_EQ(*texture.pixels, rgba);
}

TEST(WebFetch, AnImageThatCannotBeDecodedFailsWithProgressBelowOne) {
    std::string huge = png(1, 1, {1, 2, 3, 4});
    // A few bytes whose header claims 5000 x 5000 pixels (100 MB of RGBA once decoded).
    for (int offset : {16, 20}) {
        huge[offset] = 0;
        huge[offset + 1] = 0;
        huge[offset + 2] = static_cast<char>(0x13);
        huge[offset + 3] = static_cast<char>(0x88);
    }
    LoopbackHttpServer server;
    Harness h;
    struct Case {
        std::string what;
        std::string body;
        std::string errorPart;
    };
    for (const Case& c : {Case{"text", "this is not a picture", "could not be decoded"},
                          Case{"huge", huge, "too large"}}) {
        SCOPED_TRACE(c.what);
        server.serveText("/" + c.what + ".png", c.body, "image/png");
        auto request = h.runtime().web().fetchImage(server.url("/" + c.what + ".png"));
        runUntilDone(h, *request);
        ASSERT_TRUE(request->isDone());
        EXPECT_NE(request->error().find(c.errorPart), std::string::npos) << request->error();
        EXPECT_LT(request->progress(), 1.0);
        EXPECT_FALSE(request->texture().valid());
    }
}

TEST(WebFetch, ARequestNobodyHoldsIsCancelled) {
    LoopbackHttpServer server;
    HttpResponse stalled;
    stalled.body = "never";
    stalled.stall = true;
    server.serve("/slow.xml", stalled);
    Harness h;
    auto dropped = h.runtime().web().fetchText(server.url("/slow.xml"));
    auto kept = h.runtime().web().fetchText(server.url("/slow.xml"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.requestCount("/slow.xml") < 2 && std::chrono::steady_clock::now() < deadline) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(server.requestCount("/slow.xml"), 2);
    h.step();
    EXPECT_EQ(h.runtime().web().activeCount(), 2u);
    dropped.reset();
    h.step();
    EXPECT_EQ(h.runtime().web().activeCount(), 1u);
    EXPECT_FALSE(kept->isDone());
}

TEST(WebFetch, ARequestOutlivesTheFetchUnfinished) {
    LoopbackHttpServer server;
    HttpResponse stalled;
    stalled.stall = true;
    server.serve("/slow.xml", stalled);
    std::shared_ptr<WebRequest> request;
    {
        host::WebFetch fetch;
        request = fetch.fetchText(server.url("/slow.xml"));
        for (int i = 0; i < 20; ++i) fetch.update();
    }
    EXPECT_FALSE(request->isDone());
    EXPECT_LT(request->progress(), 1.0);
}

TEST(WebAddress, RelativeAddressesResolveAgainstTheDocument) {
    const std::string feed = "https://studio.example.com/feeds/f.xml?x=1#top";
    struct Case {
        std::string base;
        std::string address;
        std::string resolved;
    };
    const Case cases[] = {
        {feed, "thumbs/a.png", "https://studio.example.com/feeds/thumbs/a.png"},
        {feed, "./thumbs/a.png?size=2", "https://studio.example.com/feeds/thumbs/a.png?size=2"},
        {feed, "/a.png", "https://studio.example.com/a.png"},
        {feed, "//cdn.example.com/a.png", "https://cdn.example.com/a.png"},
        {feed, "?x=2", "https://studio.example.com/feeds/f.xml?x=2"},
        {feed, "#end", "https://studio.example.com/feeds/f.xml?x=1#end"},
        {feed, "", "https://studio.example.com/feeds/f.xml?x=1"},
        {feed, "../a.png", "https://studio.example.com/a.png"},
        {feed, "../../../a.png", "https://studio.example.com/a.png"},
        {feed, "a/./b/../c.png", "https://studio.example.com/feeds/a/c.png"},
        {feed, "thumbs/", "https://studio.example.com/feeds/thumbs/"},
        {feed, "http://other.example.com/a.png", "http://other.example.com/a.png"},
        {"https://studio.example.com", "a.png", "https://studio.example.com/a.png"},
        {"https://studio.example.com:8443/f.xml", "a.png", "https://studio.example.com:8443/a.png"},
        {"file:///game/content/promo/feed.xml", "thumbs/a.png", "file:///game/content/promo/thumbs/a.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(host::resolveWebAddress(c.base, c.address), c.resolved) << c.base << " + " << c.address;
}

TEST(WebAddress, SchemeIsReadOnlyFromTheFront) {
    struct Case {
        std::string address;
        std::string scheme;
    };
    const Case cases[] = {
        {"HTTPS://studio.example.com/", "https"}, {"javascript:alert(1)", "javascript"}, {"svn+ssh://h/x", "svn+ssh"},
        {"thumbs/a.png", ""}, {"/a:b", ""}, {"thumbs/a:b", ""}, {"1http://x", ""}, {":x", ""}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(host::webScheme(c.address), c.scheme) << c.address;
}

}  // namespace
