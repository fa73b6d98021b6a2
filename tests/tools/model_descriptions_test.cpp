// The model descriptions agree with the program's own rules about the amplifiers they describe.
#include <gtest/gtest.h>

#include "comm/raw_param_read.h"
#include "outside/svcomm/model.h"

namespace {

// The simulated amplifier answers a raw read with each parameter's marked width and the program
// decodes by its fixed list of 16-bit parameters: the two must name the same parameters, but for
// PA06, PA07, PC07 and PC08, whose ranges need 24 bits (the list keeps them, the parameter copy
// reads them in 24 bits).
TEST(ModelDescriptions, SixteenBitMarksAreTheDecodersList) {
    auto wider = [](int group, int number) {
        return (group == 0 && (number == 6 || number == 7)) || (group == 2 && (number == 7 || number == 8));
    };
    const auto models = twr::svcomm::LoadModelFolder(TWR_MODELS_SOURCE_DIR);
    ASSERT_FALSE(models.empty());
    for (const auto& [type, model] : models) {
        for (const auto& group : model.groups) {
            for (const auto& p : group.parameters) {
                const bool marked = p.wordBits == 16;
                const bool listed = twr::comm::IsSixteenBitParameter(group.number, p.number);
                EXPECT_EQ(marked, listed && !wider(group.number, p.number))
                    << "type " << type << " " << group.name << p.number;
            }
        }
    }
}

}  // namespace
