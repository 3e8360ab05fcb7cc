// The build's layer check (scripts/check-layers.py) over small source files: a game header from a
// layer the module may not use stops it with the file, the line and the header named; headers of
// the allowed layers, single allowed headers, system headers and headers next to the file pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RunProcess.h"
#include "support/TempDir.h"

namespace cb {
namespace {

using test::RunProcess;

struct LayerCase {
    const char* name;
    const char* source;
    const char* fault;  // the line the check prints, after the file's path; null: the file passes
};

const LayerCase kCases[] = {
    {"own and lower layers", "#include \"battle/level/BattleHost.h\"\n#include \"record/GameRecord.h\"\n",
     nullptr},
    {"a single allowed header", "#include \"app/Const.h\"\n", nullptr},
    {"system and neighbouring headers", "#include <vector>\n#include \"Local.h\"\n", nullptr},
    {"a higher layer", "#include <string>\n#include \"ui/battle/Battle_Main.h\"\n",
     ":2: the battle layer may not include \"ui/battle/Battle_Main.h\""},
    {"the wiring beside an allowed header", "#include \"app/Const.h\"\n#include \"app/HeroGameManager.h\"\n",
     ":2: the battle layer may not include \"app/HeroGameManager.h\""},
    {"a folder that only starts like an allowed one", "#include \"recordings/Tape.h\"\n",
     ":1: the battle layer may not include \"recordings/Tape.h\""},
    {"an indented directive", "#ifdef X\n#  include \"autoplay/AutoPlayer.h\"\n#endif\n",
     ":2: the battle layer may not include \"autoplay/AutoPlayer.h\""},
};

TEST(LayerCheck, StopsAtAnIncludeFromAHigherLayer) {
    for (const LayerCase& c : kCases) {
        test::TempDir dir;
        const std::string file = dir.File("battle/Sample.cpp");
        test::WriteFile(file, c.source);
        const test::ProcessResult r =
            RunProcess("/usr/bin/env", {"python3", CB_SOURCE_DIR "/scripts/check-layers.py", "--module",
                                        "battle", "--root", dir.Path().string(), "--allow", "platform/",
                                        "app/Const.h", "record/", "battle/", "--files", file});
        if (!c.fault) {
            EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
            continue;
        }
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_NE(r.err.find(file + c.fault), std::string::npos) << c.name << ": " << r.err;
    }
}

}  // namespace
}  // namespace cb
