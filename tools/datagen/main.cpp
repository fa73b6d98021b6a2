// datagen: writes the generated files of the data folder from the model descriptions.
//   datagen --models DIR --common FILE --out DIR
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "tools/datagen/datagen.h"

int main(int argc, char** argv) {
    std::string models, common, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--models") == 0)
            models = argv[i + 1];
        else if (std::strcmp(argv[i], "--common") == 0)
            common = argv[i + 1];
        else if (std::strcmp(argv[i], "--out") == 0)
            out = argv[i + 1];
    }
    if (models.empty() || common.empty() || out.empty()) {
        std::fprintf(stderr, "usage: datagen --models DIR --common FILE --out DIR\n");
        return 2;
    }
    try {
        const auto sets = twr::datagen::LoadModelSets(models);
        std::filesystem::create_directories(out);
        auto commonTables = twr::datagen::LoadCommonTables(common);
        twr::datagen::AttachUnitPins(commonTables, std::filesystem::path(models) / "units");
        twr::datagen::WriteDataFolder(sets, commonTables, out);
        twr::datagen::CheckScreenTextFiles(out);
        twr::datagen::WriteSpecialSets(twr::datagen::LoadSpecialSets(std::filesystem::path(models) / "variants"), out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "datagen: %s\n", e.what());
        return 1;
    }
    return 0;
}
