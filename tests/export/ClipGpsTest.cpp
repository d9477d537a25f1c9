// The clip's records read back through the player's own record parser as the elements they were
// written from: every hemisphere, speeds whose km/h do not survive a naive rounding, no position.

#include "export/ClipGps.h"
#include "gps/GpsRecord.h"

#include <gtest/gtest.h>

TEST(ClipGps, RecordsReadBackAsTheirElements)
{
    struct Case {
        GpsSample gps;
        GSensorSample g;
    };
    const Case cases[] = {
        {{QStringLiteral("-33.500000"), QStringLiteral("-70.500000"), QStringLiteral("SW"), 37}, {0.01, -0.02, 0.98}},
        {{QStringLiteral("22.584828"), QStringLiteral("113.921957"), QStringLiteral("NE"), 1}, {-1.5, 0, 1e-7}},
        {{QStringLiteral("59.999999"), QStringLiteral("-0.000001"), QStringLiteral("NW"), 121}, {0.3, 0.3, 0.3}},
        {{QStringLiteral("0.500000"), QStringLiteral("179.999999"), QStringLiteral("NE"), 250}, {2, -2, 1}},
        {{QStringLiteral("-0.016667"), QStringLiteral("10.016667"), QStringLiteral("SE"), 0}, {0, 0, 0}},
    };
    GpsTracks source;
    for (const Case& c : cases) {
        source.gpsTrack.push_back(c.gps);
        source.gSensorSeries.push_back(c.g);
        source.utcMs.push_back(kNoGpsTime);
    }
    // The clip from second 1: sample j carries element j and sample 0 the element before the clip.
    const std::vector<QByteArray> samples = ClipTextSamples(source, 1, 10);
    ASSERT_EQ(samples.size(), std::size(cases));
    std::vector<QString> texts;
    for (std::size_t j = 1; j < samples.size(); ++j) {
        const QByteArray& s = samples[j];
        ASSERT_EQ((std::uint8_t(s[0]) << 8 | std::uint8_t(s[1])) + 2, s.size());
        texts.push_back(QString::fromLatin1(s.mid(2)));
    }
    std::vector<GpsSample> gps;
    std::vector<GSensorSample> g;
    ASSERT_TRUE(BuildTracks(true, texts, gps, g));
    ASSERT_EQ(gps.size(), std::size(cases) - 1);
    for (std::size_t k = 0; k < gps.size(); ++k) {
        EXPECT_EQ(gps[k], cases[k + 1].gps) << k;
        EXPECT_EQ(g[k], cases[k + 1].g) << k;
    }
    // An element without a position is a no-fix record: it keeps the position before it.
    GpsTracks none;
    none.gpsTrack = {GpsSample{}};
    none.gSensorSeries = {GSensorSample{0.1, 0.2, 0.3}};
    EXPECT_EQ(ClipTextSamples(none, 0, 5).at(0).mid(2), QByteArray("V,,,,,,,,0.1,0.2,0.3;"));
}
