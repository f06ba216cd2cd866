/*
 * Asks for an input file through the Windows file-open dialog, or through a typed line when the
 * console is not interactive. FillOpenFileRequest points every text field of the request at a
 * buffer in OpenFileBuffers, so those buffers must stay alive until the dialog returns.
 * ChooseInputFile builds both on its stack, runs the dialog and reads the answer back from the
 * name buffer. It also remembers the chosen file's folder, so the next dialog in this run opens
 * there.
 */
#include <cstring>
#include <filesystem>

#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/line_mode.h"
#include "platform/windows_open_file.h"

namespace orbicand {
namespace {

void CopyText(const std::string& text, char* buffer, std::size_t size) {
  // Cuts the text to size - 1 bytes so that the NUL still fits; for example, a 300-byte folder
  // path in a 256-byte buffer keeps its first 255 bytes.
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace

void CopyFilter(const char* text, char* buffer, std::size_t size) {
  // Zeroing the whole buffer first supplies the NUL after the last pattern and the list's closing
  // NUL; for example, "a|b" becomes a, NUL, b, NUL, NUL.
  std::memset(buffer, 0, size);
  // Keep room for the list's final NUL.
  for (std::size_t i = 0; text[i] != '\0' && i + 2 < size; ++i) buffer[i] = text[i] == '|' ? '\0' : text[i];
}

void FillOpenFileRequest(OPENFILENAMEA& request, OpenFileBuffers& buffers, const std::string& folder) {
  std::memset(&request, 0, sizeof request);
  request.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  request.hwndOwner = nullptr;
  CopyFilter(kDialogFilterText, buffers.filter, sizeof buffers.filter);
  request.lpstrFilter = buffers.filter;
  request.lpstrCustomFilter = nullptr;
  request.nFilterIndex = 1;
  // ChooseInputFile treats a name buffer that still holds this text after the dialog as a
  // cancelled choice.
  CopyText(kCancelledName, buffers.fileName, sizeof buffers.fileName);
  request.lpstrFile = buffers.fileName;
  request.nMaxFile = sizeof buffers.fileName;
  buffers.fileTitle[0] = '\0';
  request.lpstrFileTitle = buffers.fileTitle;
  request.nMaxFileTitle = sizeof buffers.fileTitle;
  CopyText(folder, buffers.initialFolder, sizeof buffers.initialFolder);
  request.lpstrInitialDir = buffers.initialFolder;
  CopyText(kDialogTitle, buffers.title, sizeof buffers.title);
  request.lpstrTitle = buffers.title;
  request.Flags = 0;
  buffers.defaultExtension[0] = '\0';
  request.lpstrDefExt = buffers.defaultExtension;
}

std::string ChooseInputFile(Terminal& terminal) {
  if (!terminal.Interactive()) return ChooseInputFileFromLine(terminal);
  // The dialog opens in the folder of the file chosen last in this run.
  static std::string lastFolder;
  const DWORD attributes = lastFolder.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(lastFolder.c_str());
  const bool lastExists = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  OPENFILENAMEA request;
  OpenFileBuffers buffers;
  FillOpenFileRequest(request, buffers, lastExists ? lastFolder : CurrentFolder());
  // The dialog's result and flags are not used: the buffer tells.
  GetOpenFileNameA(&request);
  // Ensures a terminating NUL before the buffer is read as a string.
  buffers.fileName[sizeof buffers.fileName - 1] = '\0';
  const std::string chosen = buffers.fileName;
  // Only a real choice updates the remembered folder; after a cancel the previous folder stays.
  if (chosen != kCancelledName) lastFolder = std::filesystem::path(chosen).parent_path().string();
  return chosen;
}

}  // namespace orbicand
