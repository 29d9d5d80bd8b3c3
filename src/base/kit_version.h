// The plug-in author's kit's version, major.minor.patch, written here only:
// the build reads the three numbers from this file for the kit's CMake
// packages (NerevoSdk, NerevoTestHost), and a plug-in may test them.
//
// The major number goes up with every change after which a plug-in written
// for the kit may no longer build or behave as it did; CHANGELOG.md says for
// each version what changed and, for a new major one, what an author changes.
// (Nerevo.dll, the plug-in, has a version of its own, in its identity.)
#pragma once

#define NEREVO_KIT_VERSION_MAJOR 2
#define NEREVO_KIT_VERSION_MINOR 0
#define NEREVO_KIT_VERSION_PATCH 0

#define NEREVO_KIT_VERSION_TEXT_(major, minor, patch) #major "." #minor "." #patch
#define NEREVO_KIT_VERSION_TEXT(major, minor, patch) NEREVO_KIT_VERSION_TEXT_(major, minor, patch)
// "2.0.0"
#define NEREVO_KIT_VERSION \
  NEREVO_KIT_VERSION_TEXT(NEREVO_KIT_VERSION_MAJOR, NEREVO_KIT_VERSION_MINOR, NEREVO_KIT_VERSION_PATCH)
