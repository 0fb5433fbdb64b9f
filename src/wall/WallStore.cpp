#include "wall/WallStore.h"

#include "state/CallState.h"
#include "state/Text.h"
#include "io/Output.h"
#include "platform/files/DosNames.h"
#include "platform/files/DosReaders.h"
#include "platform/files/DosWriters.h"

#include <string>
#include <vector>

void PrepareWallStore() {
    if (!FileExists(WallFileName)) {
        Local().SetForeground(Pc::kWhite);
        Local().PrintLine("");
        Local().PrintLine(" Creating Blank .DAT file...");
        // Another node starting at the same moment may have made it first.
        CreateNewFile(WallFileName, std::vector<std::string>(BlankWallLines, ""));
    }
    call.cannedLines = ReadLines(CannedFileName, CannedLineCount);
    // A canned line goes on the wall and into the log as a caller's name
    // does, without control bytes.
    for (auto& line : call.cannedLines) line = WithoutControlBytes(line);
}
