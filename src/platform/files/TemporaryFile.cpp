/*
 * Closes the descriptor, then unlinks the name unless it was kept.
 */
#include "platform/files/TemporaryFile.h"

#include <unistd.h>

TemporaryFile::~TemporaryFile() {
    fd_.Close();
    if (!kept_) unlink(path_.c_str());
}
