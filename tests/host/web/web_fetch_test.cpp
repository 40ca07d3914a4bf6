/*
 * Tests fetching of text and pictures over HTTP and from local files, together with the rules for
 * which addresses may be fetched. Most tests serve content from a loopback server or a temporary
 * folder, start a request through the harness's runtime and step frames until it is done. A
 * request makes progress only as frames run, so the tests look at it right after the call, between
 * frames and at the end. Limits are set on the shared fetcher before the request they are meant
 * for. The last tests check address resolution and scheme parsing alone, without a fetch.
 */
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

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
    // Reaching the deadline is not reported, so a caller has to check isDone() itself. The short
    // sleep gives the server and background work real time between frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int frames = 0;
    while (!request.isDone() && std::chrono::steady_clock::now() < deadline) {
        h.step();
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return frames;
}

// Encodes 8-bit RGBA pixels, rows from the top without padding, as a PNG in memory. `rgba` must
// hold at least width * height * 4 bytes, since the encoder reads that many; a longer vector is
// fine.
std::string png(int width, int height, const std::vector<unsigned char>& rgba) {
    std::string out;
    // The encoder hands its output to this callback, and the context pointer carries the string to
    // append to. It has no captures because stb takes a plain function pointer.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    EXPECT_TRUE(stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4));
    return out;
}

// A small PNG whose header declares `width` x `height`, its checksum made right again, so
// that only the size stands out. Its data still holds one pixel: decoding it would fail with
// another error than the size.
std::string pngDeclaring(std::uint32_t width, std::uint32_t height) {
    std::string out = png(1, 1, {1, 2, 3, 4});
    const auto putBigEndian = [&out](std::size_t at, std::uint32_t value) {
        // Most significant byte first, as PNG stores its numbers: 20000 is 0x4e20 and becomes 00
        // 00 4e 20.
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
    };
    // Signature (8), IHDR length (4), then "IHDR" and its 13 bytes of data, then their CRC.
    putBigEndian(16, width);
    // The width starts at 8 + 4 + 4 = 16 and the height follows it four bytes later.
    putBigEndian(20, height);
    std::uint32_t crc = 0xffffffffu;
    // The checksum covers the chunk type and its data but not the length: 4 + 13 = 17 bytes, from
    // 12 up to 28. The stored CRC begins at 29.
    for (std::size_t i = 12; i < 29; ++i) {
        crc ^= static_cast<unsigned char>(out[i]);
        // Bitwise CRC-32, low bit first. `0u - (crc & 1u)` is all ones when the low bit is set and
        // zero otherwise, so the polynomial is mixed in only for a set bit.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    putBigEndian(29, ~crc);
    return out;
}

// A smooth picture, so that it stays small as a file but takes a while to decode.
std::string gradientPng(int side) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(side) * side * 4);
    // `i / 4` is the pixel and `i % 4` the channel. The largest value is 250 + 3 = 253, so nothing
    // wraps in a byte; pixel 251 starts again at 0.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>((i / 4) % 251 + i % 4);
    return png(side, side, rgba);
}

// A temporary folder removed with the test.
struct TempDir {
    // The process id and the test name keep parallel runs apart. The name comes from the running
    // test, so a TempDir can only be made inside one.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("reefguard-web-" + std::to_string(::getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { std::filesystem::create_directories(path); }
    ~TempDir() { std::filesystem::remove_all(path); }
    // `name` may contain folders, which are created on the way. The returned address holds the
    // path as it is, with spaces not percent-encoded, and the file is closed before the function
    // returns.
    std::string write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories((path / name).parent_path());
        std::ofstream(path / name, std::ios::binary) << text;
        return "file://" + (path / name).string();
    }
    std::string folder(const std::string& name) const {
        std::filesystem::create_directories(path / name);
        return "file://" + (path / name).string();
    }
    // Makes a named pipe that nobody writes to. Opening it for reading in the usual blocking way
    // would hang, which is what its test needs.
    std::string fifo(const std::string& name) const {
        EXPECT_EQ(::mkfifo((path / name).c_str(), 0600), 0);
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
    // A finished request no longer counts as active, even while the caller still holds it.
    EXPECT_EQ(h.runtime().web().activeCount(), 0u);
}

TEST(WebFetch, HttpErrorsAndAServerThatIsGoneGiveAnErrorText) {
    LoopbackHttpServer server;
    // Started just to get an address that was valid, then stopped, so that connecting to it fails.
    LoopbackHttpServer gone;
    const std::string goneAddress = gone.url("/feed.xml");
    gone.stop();
    Harness h;
    struct Case {
        std::string address;
        std::string errorPart;
        int status;
    };
    // The second case has no fixed message: an empty part is found in every string, so only the
    // check for a non-empty error counts there. Its status stays 0 because no answer came.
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
    // Announces 1000 bytes, sends 400 and then goes quiet, so the connection succeeds and the
    // total timeout has to end the transfer.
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
    // Starts at 1 for the frame already stepped above.
    int frames = 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!slow->isDone() && std::chrono::steady_clock::now() < deadline) {
        // Read before the step, so that after the loop it holds the last progress seen while the
        // request was still running: 400 / 1000 = 0.4.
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
    // The 400 bytes that did arrive are not handed out as text.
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
    // With an announced length the size is known before the body. Without one, the excess shows
    // only by counting what arrives, so both ways need their own row.
    for (bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "announced length" : "no length announced");
        HttpResponse big;
        // 1 MiB, 256 times the limit set above.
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
    // The limit itself is still allowed: two hops pass with a limit of 2 and three don't. A limit
    // of 0 refuses the first redirect.
    for (const Case& c : {Case{2, 2, true}, Case{3, 2, false}, Case{1, 0, false}}) {
        SCOPED_TRACE("hops " + std::to_string(c.hops) + ", limit " + std::to_string(c.limit));
        // Each row gets its own paths. Row 0 is /r0/hop0 to /r0/hop1 to /r0/hop2, where the last
        // one serves the text.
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
    // The file really exists and can be read, so following the redirect would bring its text into
    // the request instead of failing for another reason.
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
    // Stands for an address that comes from the configuration and not from a document. It has no
    // base, so a relative address is refused for it.
    const WebSource configured = WebSource::configured();
    Harness h;
    struct Case {
        const WebSource* source;
        std::string address;
        bool fetched;
    };
    // The feed may use a relative address or a full one with blanks around it. A line break inside
    // an address is refused even for a configured one, and writing the scheme in capitals makes no
    // difference.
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
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the error begins with that text.
            EXPECT_EQ(request->error().rfind("address not allowed: ", 0), 0u) << request->error();
            EXPECT_LT(request->progress(), 1.0);
            continue;
        }
        runUntilDone(h, *request);
        EXPECT_EQ(request->error(), "");
        EXPECT_EQ(request->address(), server.url("/feeds/thumbs/a.txt"));
        EXPECT_EQ(request->text(), "thumb");
    }
    // One for each of the two accepted rows: no refused row got as far as the server.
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
    // There is no HTTP answer for a local file, so the status stays 0 even on success.
    EXPECT_EQ(request->status(), 0);
    EXPECT_EQ(request->progress(), 1.0);

    // The relative name is resolved against the feed's folder, and the spaces in both parts have
    // to survive that.
    auto thumb = h.runtime().web().fetchText("thumbs/t t.txt", WebSource::readFrom(feed));
    runUntilDone(h, *thumb);
    EXPECT_EQ(thumb->error(), "");
    EXPECT_EQ(thumb->text(), "next to it");

    auto absolute = h.runtime().web().fetchText(elsewhere, WebSource::readFrom(feed));
    EXPECT_TRUE(absolute->isDone());
    EXPECT_NE(absolute->error(), "") << "even a local document names no absolute local file";
}

TEST(WebFetch, ALocalDocumentNamesOnlyFilesInsideItsFolder) {
    TempDir dir;
    const std::string feed = dir.write("my games/promo/feed.xml", "<games/>");
    dir.write("my games/promo/thumbs/t t.txt", "next to it");
    // A real file one folder above the feed, so that a refusal can't be confused with a file that
    // is missing.
    dir.write("my games/secret.txt", "not for feeds");
    Harness h;
    struct Case {
        std::string address;
        bool fetched;
    };
    // Percent escapes are decoded before the check, so %2e%2e counts as "..", and a query or
    // fragment is not part of the file name. Dots may move about inside the folder, but a path
    // that leaves it is refused even when it comes back, as ../promo/ does. An empty address and
    // an encoded nul are refused too.
    const Case cases[] = {
        {"thumbs/t t.txt", true},
        {"thumbs/t%20t.txt", true},
        {"./thumbs/../thumbs/t t.txt?size=2#top", true},
        {"../secret.txt", false},
        {"thumbs/../../secret.txt", false},
        {"%2e%2e/secret.txt", false},
        {"../promo/thumbs/t t.txt", false},
        {(dir.path / "my games/secret.txt").string(), false},
        {"//localhost" + (dir.path / "my games/secret.txt").string(), false},
        {"", false},
        {"thumbs/t%00t.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        auto request = h.runtime().web().fetchText(c.address, WebSource::readFrom(feed));
        if (!c.fetched) {
            EXPECT_TRUE(request->isDone()) << "refused before anything is read";
            EXPECT_EQ(request->error().rfind("address not allowed: ", 0), 0u) << request->error();
            EXPECT_EQ(request->text(), "");
            continue;
        }
        runUntilDone(h, *request);
        EXPECT_EQ(request->error(), "");
        EXPECT_EQ(request->text(), "next to it");
    }
}

TEST(WebFetch, ALocalFileThatIsNotARegularFileIsRefusedAtOnce) {
    TempDir dir;
    Harness h;
    WebLimits limits;
    limits.maxBytes = 4096;
    h.runtime().web().setLimits(limits);
    struct Case {
        std::string what;
        std::string address;
        std::string errorPart;
    };
    // The big file is one byte over the limit, 4097 against 4096. The file of exactly 4096 bytes
    // further down is accepted, so the limit is inclusive.
    const Case cases[] = {
        // Opened for reading, a pipe waits for a writer and a device may never end.
        {"pipe", dir.fifo("feed.xml"), "is a pipe, not a file"},
        {"folder", dir.folder("thumbs"), "is a folder, not a file"},
        {"device", "file:///dev/zero", "is a device, not a file"},
        {"missing", "file://" + (dir.path / "missing.xml").string(), "could not be opened"},
        {"too large", dir.write("big.xml", std::string(limits.maxBytes + 1, 'x')), "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto kind : {WebRequest::Kind::Text, WebRequest::Kind::Image}) {
            auto request = kind == WebRequest::Kind::Text ? h.runtime().web().fetchText(c.address)
                                                          : h.runtime().web().fetchImage(c.address);
            // Done as the call returns, before any frame has run.
            EXPECT_TRUE(request->isDone());
            EXPECT_NE(request->error().find(c.errorPart), std::string::npos) << request->error();
            EXPECT_LT(request->progress(), 1.0);
            // A few more frames show that the refused request was not queued to start later.
            h.step(3);
            EXPECT_EQ(h.runtime().web().activeCount(), 0u);
        }
    }
    const std::string exact = dir.write("exact.xml", std::string(limits.maxBytes, 'x'));
    auto request = h.runtime().web().fetchText(exact);
    runUntilDone(h, *request);
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->text().size(), limits.maxBytes);
}

TEST(WebFetch, AFrameNeverWaitsForALocalFileOrAPictureToDecode) {
    TempDir dir;
    // 512 x 512 pixels are 1 MiB once decoded, enough work that one frame should not see it
    // finished.
    const std::string picture = dir.write("big.png", gradientPng(512));
    const std::string text = dir.write("feed.xml", "<games/>");
    Harness h;
    auto image = h.runtime().web().fetchImage(picture);
    auto feed = h.runtime().web().fetchText(text);
    EXPECT_FALSE(image->isDone());
    EXPECT_FALSE(feed->isDone());
    h.step();
    EXPECT_FALSE(image->isDone()) << "the frame handed the work over instead of doing it";
    EXPECT_FALSE(feed->isDone());
    EXPECT_EQ(h.runtime().web().activeCount(), 2u);
    // More than zero frames had to run, so the picture was not ready when the loop began.
    EXPECT_GT(runUntilDone(h, *image), 0);
    runUntilDone(h, *feed);
    EXPECT_EQ(image->error(), "");
    EXPECT_EQ(image->progress(), 1.0);
    EXPECT_EQ(image->texture().width, 512);
    EXPECT_EQ(image->texture().height, 512);
    EXPECT_EQ(feed->text(), "<games/>");
    EXPECT_EQ(h.runtime().web().activeCount(), 0u);
}

TEST(WebFetch, APictureLargerThanTheSideLimitIsRefusedBeforeDecoding) {
    LoopbackHttpServer server;
    Harness h;
    struct Case {
        std::string what;
        std::string body;
        int maxSide;
        std::string errorPart;  // empty: decoded
    };
    // 36 bytes are enough for each of the three shapes below: 9 x 1, 1 x 9 and 3 x 3 all have nine
    // pixels.
    const std::vector<unsigned char> nine(9 * 4, 200);
    // One side over the limit is enough, whatever the other is: 20000 x 1 is refused although it
    // has few pixels. 1025 against 1024 is the first size too many, and 3 against 3 still passes.
    const Case cases[] = {
        {"declares 20000 x 20000", pngDeclaring(20000, 20000), 1024, "too large"},
        {"declares 20000 x 1", pngDeclaring(20000, 1), 1024, "too large: 20000 x 1 pixels, more than 1024 on a side"},
        {"declares 1 x 1025", pngDeclaring(1, 1025), 1024, "too large: 1 x 1025 pixels"},
        {"9 x 1 over 8", png(9, 1, nine), 8, "too large: 9 x 1 pixels"},
        {"1 x 9 over 8", png(1, 9, nine), 8, "too large: 1 x 9 pixels"},
        {"3 x 3 within 3", png(3, 3, nine), 3, ""},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WebLimits limits;
        limits.maxPictureSide = c.maxSide;
        // Set anew for each row, before its fetch, because the allowed side differs from row to
        // row.
        h.runtime().web().setLimits(limits);
        const std::string path = "/p" + std::to_string(row++) + ".png";
        server.serveText(path, c.body, "image/png");
        auto request = h.runtime().web().fetchImage(server.url(path));
        runUntilDone(h, *request);
        ASSERT_TRUE(request->isDone());
        if (c.errorPart.empty()) {
            EXPECT_EQ(request->error(), "");
            EXPECT_TRUE(request->texture().valid());
            continue;
        }
        EXPECT_NE(request->error().find(c.errorPart), std::string::npos) << request->error();
        EXPECT_LT(request->progress(), 1.0);
        EXPECT_FALSE(request->texture().valid());
    }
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
    // Compares all 24 bytes, so order of rows and channels matters. The half-transparent grey must
    // stay 128 in every channel; colour multiplied by alpha would give about 64.
    EXPECT_EQ(*texture.pixels, rgba);
}

TEST(WebFetch, AnImageThatCannotBeDecodedFailsWithProgressBelowOne) {
    std::string huge = png(1, 1, {1, 2, 3, 4});
    // A few bytes whose header claims 5000 x 5000 pixels (100 MB of RGBA once decoded).
    for (int offset : {16, 20}) {
        // Writes 0x00001388, which is 5000, over the width and then the height. The checksum is
        // left as it was, and the error must still be about the size.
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
    // No limits are set here, so the second case relies on the default ones refusing 5000 x 5000.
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
    // Waits until the server has seen both requests, so the drop below hits a transfer that is
    // already under way and not one still waiting to start.
    while (server.requestCount("/slow.xml") < 2 && std::chrono::steady_clock::now() < deadline) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(server.requestCount("/slow.xml"), 2);
    h.step();
    EXPECT_EQ(h.runtime().web().activeCount(), 2u);
    // Gives up the caller's only reference. The fetch notices in the next frame, not at once,
    // hence the step before the count is checked.
    dropped.reset();
    h.step();
    EXPECT_EQ(h.runtime().web().activeCount(), 1u);
    // Cancelling one request must not end another to the same address.
    EXPECT_FALSE(kept->isDone());
}

TEST(WebFetch, ARequestOutlivesTheFetchUnfinished) {
    LoopbackHttpServer server;
    HttpResponse stalled;
    stalled.body = "never";  // announced, never sent: an empty body would be a whole answer
    stalled.stall = true;
    server.serve("/slow.xml", stalled);
    TempDir dir;
    const std::string picture = dir.write("big.png", gradientPng(512));
    // Declared outside the block, so the requests are still held when the fetch is destroyed with
    // their work unfinished.
    std::shared_ptr<WebRequest> request;
    std::vector<std::shared_ptr<WebRequest>> pictures;
    {
        host::WebFetch fetch;
        request = fetch.fetchText(server.url("/slow.xml"));
        // Transfers move on only in update(), so a few calls get this one going before the
        // pictures are added.
        for (int i = 0; i < 20; ++i) fetch.update();
        // One in the worker's hands, the rest queued behind it: the fetch lets go of them all.
        for (int i = 0; i < 4; ++i) pictures.push_back(fetch.fetchImage(picture));
        fetch.update();
    }
    // Still readable after the fetch is gone, but it stays unfinished: no error is made up for it,
    // so code that waits on isDone() alone would wait on.
    EXPECT_FALSE(request->isDone());
    EXPECT_LT(request->progress(), 1.0);
    for (const auto& p : pictures) EXPECT_FALSE(p->isDone());
}

// The local counterpart of the cancelled transfer: here the work is reading and decoding a file.
// The dropped picture leaves the active count in the next frame, and the one still held is decoded
// as usual.
TEST(WebFetch, APictureNobodyHoldsIsNotWaitedFor) {
    TempDir dir;
    const std::string picture = dir.write("big.png", gradientPng(512));
    Harness h;
    auto dropped = h.runtime().web().fetchImage(picture);
    auto kept = h.runtime().web().fetchImage(picture);
    h.step();
    EXPECT_EQ(h.runtime().web().activeCount(), 2u);
    dropped.reset();
    h.step();
    EXPECT_EQ(h.runtime().web().activeCount(), 1u);
    runUntilDone(h, *kept);
    EXPECT_EQ(kept->texture().width, 512);
}

TEST(WebAddress, RelativeAddressesResolveAgainstTheDocument) {
    const std::string feed = "https://studio.example.com/feeds/f.xml?x=1#top";
    struct Case {
        std::string base;
        std::string address;
        std::string resolved;
    };
    // A relative path replaces the last segment of the base, so f.xml goes and /feeds/ stays.
    // "?x=2" keeps the path and replaces the query, "#end" keeps both, and an empty address drops
    // just the fragment. Extra ".." steps stop at the root. In a/./b/../c.png the single dot
    // vanishes and b is taken back, which leaves a/c.png. A base without a path counts as the
    // root.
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

// A scheme is the part before the first colon, given in lower case. It must begin with a letter,
// may contain a plus, and ends the search at a slash: in "thumbs/a:b" the colon belongs to the
// path. Without a scheme the result is empty.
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
