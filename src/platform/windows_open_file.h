// The request record of the Windows file-open dialog, built from plain data so
// that its layout can be tested.
#pragma once

// windows.h first: commdlg.h needs its types.
// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on

#include <string>

namespace orbicand {

// Every text of the request has a fixed buffer of its own; a text that does
// not fit is cut so that the buffer still ends in a NUL.
struct OpenFileBuffers {
  char filter[256] = {};
  char customFilter[256] = {};
  char fileName[256] = {};
  char fileTitle[256] = {};
  char initialFolder[256] = {};
  char title[256] = {};
  char defaultExtension[10] = {};
};

// "IES-files|*.ies": each "|" becomes a NUL and a further NUL ends the list.
void CopyFilter(const char* text, char* buffer, std::size_t size);

// The request: the record in its version-4.00 form (76 bytes on 32-bit
// Windows), no owner, the filter, index 1, "*.ies" in the name buffer, the
// folder, the title, no flags, an empty default extension.
void FillOpenFileRequest(OPENFILENAMEA& request, OpenFileBuffers& buffers, const std::string& folder);

}  // namespace orbicand
