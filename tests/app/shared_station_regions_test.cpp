// Whole station regions of the shared parameter data: read and written in the file of a host
// tool of generation 0 and in the image of the newer ones, and refused outside the data.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shared_station_regions.h"
#include "app/startup.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"
#include "support/twr_fixture.h"

namespace twr::app {
namespace {

// Checks reading and writing one 480-byte station region in the two forms the shared data can
// take, chosen by HostToolKind: the file for 0 and HostParamImage for 1. Both forms are filled
// before each round, so a test can see that the selected one changed correctly and the other not
// at all. Refusals are raised as VbError and compared by number through ErrorOf.
class SharedStationRegionsTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetSharedParamFile();
        HostToolKind = 0;
        WorkFolder = tempDir.string() + "/";
        HostToolCode = "HT";
        // std::ofstream creates files but no folders, so the host tool's folder must exist before
        // a test writes the shared file.
        std::filesystem::create_directories(tempDir / "HT");
    }
    void TearDown() override {
        ResetSharedParamFile();
        HostToolKind = 0;
        vb::ResetFileState();
        TwrFixture::TearDown();
    }
    static std::string Regions(int count) {
        std::string bytes;
        // Each region is filled with its own station number, so station 2 is 480 bytes of 0x02 at
        // offset 480 and a read or write at the wrong offset shows at once.
        for (int s = 1; s <= count; ++s) bytes += std::string(480, static_cast<char>(s));
        return bytes;
    }
    std::string FileBytes() const {
        std::ifstream in(SharedParameterFilePath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static int ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const vb::VbError& e) {
            // A VbError becomes its number and 0 means that nothing was raised; an exception of
            // another type passes through and fails the test.
            return e.number;
        }
        return 0;
    }
};

TEST_F(SharedStationRegionsTest, TheFileAndTheImageKeepEveryOtherByte) {
    for (std::int16_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        HostToolKind = kind;
        std::ofstream(SharedParameterFilePath(), std::ios::binary | std::ios::trunc) << Regions(3);
        HostParamImage = Regions(3);
        EXPECT_EQ(ReadSharedStationRegion(2), std::string(480, '\x02'));
        WriteSharedStationRegion(3, std::string(480, 'x'));
        const std::string expected = Regions(2) + std::string(480, 'x');
        EXPECT_EQ(kind == 0 ? FileBytes() : HostParamImage, expected);
        EXPECT_EQ(kind == 0 ? HostParamImage : FileBytes(), Regions(3));
    }
}

TEST_F(SharedStationRegionsTest, RegionsOutsideTheDataAreRefused) {
    for (std::int16_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        HostToolKind = kind;
        std::ofstream(SharedParameterFilePath(), std::ios::binary | std::ios::trunc) << Regions(2);
        HostParamImage = Regions(2);
        // The data holds two regions, so 3 is the first station past the end; 0 and -1 lie below
        // the first one.
        for (std::int16_t station : {0, 3, 33, -1}) {
            EXPECT_EQ(ErrorOf([station] { ReadSharedStationRegion(station); }), vb::VbErrSubscript) << station;
            EXPECT_EQ(ErrorOf([station] { WriteSharedStationRegion(station, std::string(480, 'x')); }),
                      vb::VbErrSubscript)
                << station;
        }
        // Station 1 is valid, so error 5 comes from the length: the bytes must fill the region, or
        // nothing is written.
        EXPECT_EQ(ErrorOf([] { WriteSharedStationRegion(1, "short"); }), 5);
        EXPECT_EQ(FileBytes(), Regions(2));
        EXPECT_EQ(HostParamImage, Regions(2));
    }
    // Without the file: nothing is made.
    HostToolKind = 0;
    std::filesystem::remove(SharedParameterFilePath());
    // Error 53 is file not found. The write must raise it too and not create the file.
    EXPECT_EQ(ErrorOf([] { ReadSharedStationRegion(1); }), 53);
    EXPECT_EQ(ErrorOf([] { WriteSharedStationRegion(1, std::string(480, 'x')); }), 53);
    EXPECT_FALSE(std::filesystem::exists(SharedParameterFilePath()));
}

}  // namespace
}  // namespace twr::app
