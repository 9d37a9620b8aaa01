/*
 * Turns the build's path macros into functions returning string literals, which callers must not
 * free.
 */
#include "Support/BuildPaths.h"

// The build passes the paths to this file alone.
#ifndef BRENIL_BUILD_SOURCE_DIR
#error "the build passes BRENIL_BUILD_SOURCE_DIR to this file"
#endif

namespace BrenilBuildPaths
{
const char* SourceDir() { return BRENIL_BUILD_SOURCE_DIR; }

// Adjacent literals are joined at compile time, so the macro must expand to a quoted string.
const char* TestScriptsDir() { return BRENIL_BUILD_SOURCE_DIR "/Tests/scripts"; }

#ifdef BRENIL_BUILD_SAMPLE_DATA_DIR
const char* SampleDataDir() { return BRENIL_BUILD_SAMPLE_DATA_DIR; }

const char* DataCompiler() { return BRENIL_BUILD_DATA_COMPILER; }
#else
const char* SampleDataDir() { return ""; }

const char* DataCompiler() { return ""; }
#endif
}  // namespace BrenilBuildPaths
