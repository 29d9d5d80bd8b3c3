// The folder that holds the plug-in library: the base of the identity record's
// directory and of the settings file's path. It is the folder of the module
// that contains this code (Nerevo.dll, or a test program that links the code
// in), never that of the host's executable.
#pragma once

#include <windows.h>

#include "base/bytes.h"

// The module that contains this code. No reference is taken: the module stays
// loaded for as long as its code runs.
HMODULE ThisModule();

// Records the folder of `module` once, at attach.
void RecordModuleFolder(HMODULE module);

// The recorded folder, without a trailing backslash; found from ThisModule()
// when nothing was recorded. The empty text when the module's file name could
// not be read (it is read whole, however long): then there is no folder to
// put anything in.
const GbkText& ModuleFolder();

// The folder part of a file path in code page 936: the text before its last
// backslash or slash, found in whole characters (a trail byte may be 0x5C, and
// 0x80 is a character of its own); the empty text when there is none.
GbkText FolderOfPath(const GbkText& path);
