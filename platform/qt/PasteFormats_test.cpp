// Which format a paste takes from what another program offers, and how its bytes become text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qt/PasteFormats.h"
#include "platform/qt/TransferLimits.h"

using platform::PasteFormatsAmong;
using platform::PasteKind;
using platform::PastedUtf8;

namespace {

// Several offers list a worse format before the expected one, so those rows pass only when the
// table's order decides, not the owner's.
struct Offer {
    const char* what;
    QList<QByteArray> offered;
    const char* taken;  // "" when nothing is
};

// What owners of each kind list in TARGETS: this program, toolkits' text, old clients, pictures.
const Offer kOffers[] = {
    {"another instance of the program",
     {"TARGETS", "TIMESTAMP", "text/plain", "UTF8_STRING", "application/x-quorvel-bytes",
      "text/plain;charset=utf-8"},
     "application/x-quorvel-bytes"},
    {"a toolkit's text", {"TARGETS", "STRING", "TEXT", "UTF8_STRING", "text/plain"}, "UTF8_STRING"},
    {"MIME text only", {"TARGETS", "text/plain;charset=utf-8"}, "text/plain;charset=utf-8"},
    {"MIME text in capitals", {"text/plain;charset=UTF-8"}, "text/plain;charset=UTF-8"},
    {"plain text without a charset", {"text/plain", "STRING"}, "text/plain"},
    {"an old client", {"TARGETS", "TEXT", "STRING"}, "STRING"},
    {"TEXT alone", {"TEXT"}, "TEXT"},
    {"a picture", {"TARGETS", "TIMESTAMP", "image/png"}, ""},
    {"a picture beside HTML", {"image/png", "text/html", "text/uri-list"}, ""},
    {"nothing", {}, ""},
};

TEST(PasteFormats, ThePasteTakesOurBytesThenTextAndNeverAnythingElse) {
    for (const Offer& offer : kOffers) {
        const auto formats = PasteFormatsAmong(offer.offered);
        // The front is the format a paste tries first; of those behind it the loop below asks only
        // that they were offered.
        const std::string taken = formats.empty() ? "" : formats.front().name;
        EXPECT_EQ(taken, offer.taken) << offer.what;
        for (const auto& format : formats)
            EXPECT_TRUE(offer.offered.contains(format.name)) << offer.what << ": " << format.name;
    }
}

// The size is passed because QByteArray would otherwise stop at the first zero byte.
QByteArray Raw(const char* bytes, qsizetype size) { return QByteArray(bytes, size); }

TEST(PasteFormats, RepliesBecomeUtf8AsTheirTypeSays) {
    // Bytes FF E3 41 00 42. The literal is in two pieces because a hex escape runs on through hex
    // digits and would swallow the A.
    const QByteArray notUtf8 = Raw("\xFF\xE3" "A\0B", 5);
    const QByteArray finalNul = Raw("a\0", 2);
    const QByteArray latin1 = Raw("caf\xE9", 4);
    // PastedUtf8 looks at a format's kind and not its name, and at the reply type for Reply alone,
    // so the first row can pass "x". In the last row five of the six bytes are below 0x80; the
    // appended A4 is what keeps it from being taken as ASCII.
    struct Case {
        const char* what;
        platform::PasteFormat format;
        QByteArray replyType, bytes;
        std::optional<QByteArray> utf8;
    } cases[] = {
        {"our bytes stay bytes", {"application/x-quorvel-bytes", PasteKind::Bytes}, "x", notUtf8,
         notUtf8},
        {"UTF-8 is taken raw, bytes that are not UTF-8 too", {"UTF8_STRING", PasteKind::Utf8},
         "UTF8_STRING", notUtf8, notUtf8},
        {"a final zero byte stays", {"UTF8_STRING", PasteKind::Utf8}, "UTF8_STRING", finalNul,
         finalNul},
        {"STRING is Latin-1", {"STRING", PasteKind::Latin1}, "STRING", latin1,
         QByteArray("caf\xC3\xA9")},
        {"TEXT answered as STRING", {"TEXT", PasteKind::Reply}, "STRING", latin1,
         QByteArray("caf\xC3\xA9")},
        {"TEXT answered as UTF8_STRING", {"TEXT", PasteKind::Reply}, "UTF8_STRING", notUtf8,
         notUtf8},
        {"TEXT as compound text, ASCII", {"TEXT", PasteKind::Reply}, "COMPOUND_TEXT",
         QByteArray("plain"), QByteArray("plain")},
        {"TEXT as compound text with escapes", {"TEXT", PasteKind::Reply}, "COMPOUND_TEXT",
         Raw("\x1B$B$\"", 5).append('\xA4'), std::nullopt},
    };
    // Whole optionals are compared, so a refused reply does not match one that gave empty bytes.
    for (const Case& c : cases)
        EXPECT_EQ(PastedUtf8(c.format, c.replyType, c.bytes), c.utf8) << c.what;
}

// Rows give milliseconds in all, milliseconds of silence, and bytes received. Silence ends a
// transfer at any speed: 10'000 goes on, 10'001 does not, and 300 MB received does not excuse
// 10'500. Past the minute the rate must exceed 1 MB/s: 61 MB in 61 s only equals it and is given
// up, while 300 MB in 120 s is 2.5 MB/s and goes on.
TEST(TransferLimits, SilenceOrAMinuteEndATransferUnlessItIsFast) {
    constexpr std::int64_t MB = 1'000'000;
    struct Case {
        const char* what;
        platform::TransferProgress progress;
        bool givenUp;
    } cases[] = {
        {"just asked", {0, 0, 0}, false},
        {"silent for 10 s exactly", {10'000, 10'000, 0}, false},
        {"silent for longer than 10 s", {10'001, 10'001, 0}, true},
        {"a trickle within the minute", {59'000, 2'000, 30}, false},
        {"a trickle past the minute", {60'001, 2'000, 60}, true},
        {"1 MB/s exactly past the minute", {61'000, 10, 61 * MB}, true},
        {"faster than 1 MB/s past the minute", {120'000, 10, 300 * MB}, false},
        {"fast, then silent for 10 s", {120'000, 10'500, 300 * MB}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::TransferGivenUp(c.progress), c.givenUp) << c.what;
}

}  // namespace
