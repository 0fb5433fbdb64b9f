#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Runs one command of the tool and writes what it gives to `out`: exit code
// 0. Whatever the run throws (bad use, a failure, no memory, any exception
// at all) is one line on `err` and exit code 2, with nothing on `out`.
int RunReported(const std::function<std::string()>& run, std::FILE* out, std::FILE* err);
