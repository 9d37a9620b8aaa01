// Where the build put the checkout, its test scripts, the compiled sample data
// and the data compiler. Every test file sees these names (the build includes
// this header first): BRENIL_SOURCE_DIR and the others are calls into one
// object that holds the paths, so no other test object carries an absolute
// path and the compiler cache can share them between checkouts. A name is
// defined only when the build has what it names.
#pragma once

namespace BrenilBuildPaths
{
const char* SourceDir();
const char* TestScriptsDir();
const char* SampleDataDir();
const char* DataCompiler();
}  // namespace BrenilBuildPaths
