#include "export/ClipRange.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// A 60-second recording with an event near each end and one in the middle.
const std::vector<GEvent> kEvents{{3, 4, 0.5}, {20, 22, 0.6}, {45, 55, 0.9}};
constexpr int kDuration = 60;

// Keys pressed at seconds: "I10 O30" is I at second 10, then O at second 30; "N" a new recording.
ClipRange Press(const std::string& keys)
{
    ClipRange range;
    std::istringstream in(keys);
    std::string key;
    while (in >> key) {
        const int second = key.size() > 1 ? std::stoi(key.substr(1)) : 0;
        switch (key[0]) {
        case 'I': range.SetStart(second); break;
        case 'O': range.SetEnd(second); break;
        case 'X': range.SetAroundEvent(kEvents, second, kDuration); break;
        case 'N': range.Clear(); break;
        }
    }
    return range;
}

TEST(ClipRange, KeysGiveTheSpan)
{
    using Span = std::optional<std::pair<int, int>>;
    struct Case {
        const char* keys;
        Span expected;
    };
    const Case cases[] = {
        {"", std::nullopt},          {"I10 O30", Span{{10, 30}}},
        {"O30 I10", Span{{10, 30}}}, {"I40", Span{{40, 60}}},  // a start alone runs to the end
        {"O25", Span{{0, 25}}},                                // an end alone from the beginning
        {"I30 O20", Span{{0, 20}}},                            // an end before the start drops the start
        {"O20 I30", Span{{30, 60}}},                           // a start after the end drops the end
        {"X0", Span{{0, 14}}},                                 // event 3..4: 3 - 10 held at 0
        {"X10", Span{{10, 32}}},                               // the next event, 20..22
        {"X21", Span{{10, 32}}},                               // the event still going on
        {"X23", Span{{35, 60}}},                               // event 45..55: 55 + 10 held at the end
        {"I5 X56", Span{{5, 60}}},                             // no event left: the range stays
        {"I10 O30 N", std::nullopt},                           // a new recording clears it
        {"I70", Span{{60, 60}}},                               // past the end: held at the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(Press(c.keys).Span(kDuration), c.expected) << c.keys;
}

TEST(ClipRange, FreeNameLeavesEveryExistingClipAndGpxAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir d(dir.path());
    for (const char* name : {"a.mp4", "b.mp4", "b-2.gpx", "c.gpx", "d-2.mp4"}) {
        QFile f(d.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(d.filePath(QStringLiteral("nowhere")), d.filePath(QStringLiteral("e.mp4"))));
    struct Case {
        const char* wanted;
        const char* expected;
    };
    const Case cases[] = {
        {"a.mp4", "a-2.mp4"},  // the clip exists
        {"b.mp4", "b-3.mp4"},  // the clip, then the GPX of the second name
        {"c.mp4", "c-2.mp4"},  // only the GPX beside it exists
        {"d.mp4", "d.mp4"},    // free
        {"e.mp4", "e-2.mp4"},  // a link to nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(FreeClipPath(d.filePath(QString::fromLatin1(c.wanted))), d.filePath(QString::fromLatin1(c.expected)))
            << c.wanted;
}

}  // namespace
