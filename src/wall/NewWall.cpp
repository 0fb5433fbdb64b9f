#include "wall/NewWall.h"

#include "state/CallState.h"
#include "state/Text.h"
#include "io/Output.h"
#include "platform/files/DosNames.h"
#include "platform/files/DosReaders.h"
#include "platform/files/DosWriters.h"
#include "wall/DisplayFiles.h"
#include "wall/WallStore.h"
#include "wall/WholeWall.h"

#include <string>
#include <vector>

bool MakeBlankWall() {
    if (FileExists(WallFileName)) return false;
    // Another node starting at the same moment may have made it first; the
    // maker alone writes the display files, which a board's logon links to
    // before anyone has posted.
    if (CreateNewFile(WallFileName, BlankWall())) {
        ForgetWallSum();
        RefreshDisplayFiles(BlankWall());
    }
    return true;
}

void PrepareWallStore() {
    if (!FileExists(WallFileName)) {
        Local().SetForeground(Pc::kWhite);
        Local().PrintLine("");
        Local().PrintLine(" Creating Blank .DAT file...");
        MakeBlankWall();
    }
    call.cannedLines = ReadLines(CannedFileName, CannedLineCount);
    // A canned line goes on the wall and into the log as a caller's name
    // does, without control bytes.
    for (auto& line : call.cannedLines) line = WithoutControlBytes(line);
}
