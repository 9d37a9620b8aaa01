#include "Engine/Sound/StreamingFileReader.h"

// No streaming reader exists until the sound thread streams; the loader
// calls this after every message all the same.
void StreamingFileReader::RefillAll(bool complete) { (void)complete; }
