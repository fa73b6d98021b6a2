// The model descriptions agree with the program's own rules about the amplifiers they describe.
#include <gtest/gtest.h>

#include "comm/raw_param_read.h"
#include "outside/svcomm/model.h"

namespace {

// The simulated amplifier answers a raw read with each parameter's marked width and the program
// decodes by its fixed list of 16-bit parameters: the two must name the same parameters.
TEST(ModelDescriptions, SixteenBitMarksAreTheDecodersList) {
    const auto models = twr::svcomm::LoadModelFolder(TWR_MODELS_SOURCE_DIR);
    ASSERT_FALSE(models.empty());
    for (const auto& [type, model] : models) {
        for (const auto& group : model.groups) {
            for (const auto& p : group.parameters) {
                const bool marked = p.wordBits == 16;
                const bool listed = twr::comm::IsSixteenBitParameter(group.number, p.number);
                EXPECT_EQ(marked, listed) << "type " << type << " " << group.name << p.number;
            }
        }
    }
}

}  // namespace
