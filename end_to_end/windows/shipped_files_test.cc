// What a Windows user sees of the files they download. Explorer's
// Properties, read back as Explorer reads them: the version resource's fixed
// numbers, its first translation and the texts of that translation, against
// the project's version and copyright line as the build states them. The
// icon of both files, image for image that of ICON.ico. The installer's
// window, started without /S: its caption and the program's name and version
// where makensis writes its own.
//   wine_shipped_files_test PROGRAM.exe ICON.ico INSTALLER.exe
// (a Unix path is taken as Z:; an installer of "" is not checked).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/win32/windows_api.h"

// Included after <windows.h>.
#include <winver.h>

namespace {

std::wstring program_path;
std::wstring console_program_path;
std::wstring icon_path;
std::wstring installer_path;

std::wstring FromUtf8(const char* text) {
  const int size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (size <= 0) return L"(not UTF-8)";
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide.data(),
                      size);
  wide.resize(static_cast<size_t>(size - 1));
  return wide;
}

std::wstring WindowsPath(const char* path) {
  std::string windows = path;
  if (!windows.empty() && windows[0] == '/') {
    windows = "Z:" + windows;
    for (char& c : windows) {
      if (c == '/') c = '\\';
    }
  }
  return FromUtf8(windows.c_str());
}

// "a.b.c.d" of a version's two halves.
std::string Dotted(DWORD most, DWORD least) {
  char text[64];
  std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu",
                static_cast<unsigned long>(HIWORD(most)),
                static_cast<unsigned long>(LOWORD(most)),
                static_cast<unsigned long>(HIWORD(least)),
                static_cast<unsigned long>(LOWORD(least)));
  return text;
}

// A file's version resource as Explorer shows it.
struct VersionResource {
  bool found = false;
  VS_FIXEDFILEINFO fixed = {};
  // The first translation: language and code page.
  WORD language = 0;
  WORD code_page = 0;
  // The texts of that translation, by name; a name without text is absent.
  std::map<std::wstring, std::wstring> texts;
};

// The text `name` of the resource's translation; "(none)" when it has none.
std::wstring Text(const VersionResource& resource, const wchar_t* name) {
  const auto found = resource.texts.find(name);
  return found == resource.texts.end() ? L"(none)" : found->second;
}

VersionResource Read(const std::wstring& path) {
  VersionResource resource;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return resource;
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) {
    return resource;
  }
  resource.found = true;
  void* value = nullptr;
  UINT length = 0;
  if (VerQueryValueW(data.data(), L"\\", &value, &length) &&
      length >= sizeof(VS_FIXEDFILEINFO)) {
    resource.fixed = *static_cast<VS_FIXEDFILEINFO*>(value);
  }
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value,
                      &length) ||
      length < 2 * sizeof(WORD)) {
    return resource;
  }
  resource.language = static_cast<WORD*>(value)[0];
  resource.code_page = static_cast<WORD*>(value)[1];
  wchar_t block[64];
  std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", resource.language,
                resource.code_page);
  for (const wchar_t* name :
       {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName",
        L"LegalCopyright", L"OriginalFilename", L"ProductName",
        L"ProductVersion"}) {
    if (VerQueryValueW(data.data(), (std::wstring(block) + name).c_str(),
                       &value, &length) &&
        length > 0) {
      resource.texts[name] = static_cast<const wchar_t*>(value);
    }
  }
  return resource;
}

// What every file of the product says alike: its name, maker, version and
// copyright, in US English (the installer's translation names code page
// 1252, as makensis writes it; its texts are UTF-16 all the same).
void ExpectTheProduct(const VersionResource& resource) {
  ASSERT_TRUE(resource.found) << "no version resource";
  EXPECT_EQ(resource.fixed.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(
      Dotted(resource.fixed.dwFileVersionMS, resource.fixed.dwFileVersionLS),
      QV_VERSION_QUAD);
  EXPECT_EQ(Dotted(resource.fixed.dwProductVersionMS,
                   resource.fixed.dwProductVersionLS),
            QV_VERSION_QUAD);
  // Neither a debug build nor a prerelease.
  EXPECT_EQ(resource.fixed.dwFileFlags & resource.fixed.dwFileFlagsMask, 0u);
  EXPECT_EQ(resource.language, 0x0409);
  EXPECT_EQ(Text(resource, L"ProductName"), FromUtf8(QV_PRODUCT_NAME));
  EXPECT_EQ(Text(resource, L"ProductVersion"), FromUtf8(QV_VERSION));
  EXPECT_EQ(Text(resource, L"FileVersion"), FromUtf8(QV_VERSION));
  EXPECT_EQ(Text(resource, L"CompanyName"), FromUtf8(QV_VENDOR));
  EXPECT_EQ(Text(resource, L"LegalCopyright"), FromUtf8(QV_COPYRIGHT));
}

TEST(ShippedFilesTest, TheProgramNamesItselfItsVersionAndItsMaker) {
  const VersionResource resource = Read(program_path);
  ExpectTheProduct(resource);
  EXPECT_EQ(resource.code_page, 1200);  // UTF-16, as the texts are stored
  EXPECT_EQ(resource.fixed.dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(resource.fixed.dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(Text(resource, L"FileDescription"), FromUtf8(QV_FILE_DESCRIPTION));
  EXPECT_EQ(Text(resource, L"OriginalFilename"), L"quilvarden.exe");
  EXPECT_EQ(Text(resource, L"InternalName"), L"quilvarden");
}

TEST(ShippedFilesTest, TheConsoleProgramNamesItselfItsVersionAndItsMaker) {
  const VersionResource resource = Read(console_program_path);
  ExpectTheProduct(resource);
  EXPECT_EQ(resource.code_page, 1200);
  EXPECT_EQ(resource.fixed.dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(Text(resource, L"FileDescription"), FromUtf8(QV_CLI_DESCRIPTION));
  EXPECT_EQ(Text(resource, L"OriginalFilename"), L"quilvarden-kill.exe");
  EXPECT_EQ(Text(resource, L"InternalName"), L"quilvarden-kill");
}

TEST(ShippedFilesTest, TheInstallerNamesTheSameProduct) {
  if (installer_path.empty()) GTEST_SKIP() << "no installer was built";
  const VersionResource resource = Read(installer_path);
  ExpectTheProduct(resource);
  EXPECT_EQ(Text(resource, L"FileDescription"),
            FromUtf8(QV_PRODUCT_NAME " setup"));
}

// One image of an icon: its size and colour depth, and its bytes.
struct IconImage {
  int width = 0;
  int height = 0;
  int bits = 0;
  std::vector<uint8_t> data;
  bool operator==(const IconImage& other) const {
    return width == other.width && height == other.height &&
           bits == other.bits && data == other.data;
  }
};

uint32_t Little(const uint8_t* bytes, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// The images of an .ico file, in its order; none when it is malformed. A
// width or height of 0 in a directory entry means 256.
std::vector<IconImage> IconFileImages(const std::wstring& path) {
  std::vector<uint8_t> file;
  if (FILE* in = _wfopen(path.c_str(), L"rb")) {
    uint8_t buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
      file.insert(file.end(), buffer, buffer + got);
    }
    std::fclose(in);
  }
  std::vector<IconImage> images;
  if (file.size() < 6) return images;
  const uint32_t count = Little(&file[4], 2);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = 6 + 16 * i;
    if (entry + 16 > file.size()) return {};
    const uint32_t size = Little(&file[entry + 8], 4);
    const uint32_t offset = Little(&file[entry + 12], 4);
    if (offset > file.size() || size > file.size() - offset) return {};
    IconImage image;
    image.width = file[entry] == 0 ? 256 : file[entry];
    image.height = file[entry + 1] == 0 ? 256 : file[entry + 1];
    image.bits = static_cast<int>(Little(&file[entry + 6], 2));
    image.data.assign(file.begin() + offset, file.begin() + offset + size);
    images.push_back(image);
  }
  return images;
}

BOOL CALLBACK FirstGroup(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
  auto* first = reinterpret_cast<LPWSTR*>(found);
  *first = IS_INTRESOURCE(name) ? name : _wcsdup(name);
  return FALSE;
}

// The images of the first icon group of an executable (the icon Explorer
// shows for it), in the group's order.
std::vector<IconImage> ExecutableIconImages(const std::wstring& path) {
  std::vector<IconImage> images;
  const HMODULE module =
      LoadLibraryExW(path.c_str(), nullptr,
                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return images;
  LPWSTR group = nullptr;
  EnumResourceNamesW(module, RT_GROUP_ICON, &FirstGroup,
                     reinterpret_cast<LONG_PTR>(&group));
  const auto bytes = [&](LPCWSTR name, LPCWSTR type) {
    std::vector<uint8_t> data;
    const HRSRC found = FindResourceW(module, name, type);
    const HGLOBAL loaded =
        found == nullptr ? nullptr : LoadResource(module, found);
    if (loaded != nullptr) {
      const auto* begin = static_cast<const uint8_t*>(LockResource(loaded));
      data.assign(begin, begin + SizeofResource(module, found));
    }
    return data;
  };
  const std::vector<uint8_t> directory =
      group == nullptr ? std::vector<uint8_t>() : bytes(group, RT_GROUP_ICON);
  if (directory.size() >= 6) {
    const uint32_t count = Little(&directory[4], 2);
    for (uint32_t i = 0; i < count && 6 + 14 * (i + 1) <= directory.size();
         ++i) {
      const uint8_t* entry = &directory[6 + 14 * i];
      IconImage image;
      image.width = entry[0] == 0 ? 256 : entry[0];
      image.height = entry[1] == 0 ? 256 : entry[1];
      image.bits = static_cast<int>(Little(entry + 6, 2));
      image.data = bytes(MAKEINTRESOURCEW(Little(entry + 12, 2)), RT_ICON);
      images.push_back(image);
    }
  }
  if (group != nullptr && !IS_INTRESOURCE(group)) free(group);
  FreeLibrary(module);
  return images;
}

TEST(ShippedFilesTest, BothProgramsAndTheInstallerShowTheProgramsIcon) {
  const std::vector<IconImage> icon = IconFileImages(icon_path);
  ASSERT_FALSE(icon.empty()) << "cannot read " << icon_path;
  std::vector<std::wstring> files = {program_path, console_program_path};
  if (!installer_path.empty()) files.push_back(installer_path);
  for (const std::wstring& file : files) {
    SCOPED_TRACE(testing::Message() << file);
    const std::vector<IconImage> shown = ExecutableIconImages(file);
    ASSERT_EQ(shown.size(), icon.size());
    for (size_t i = 0; i < icon.size(); ++i) {
      EXPECT_TRUE(shown[i] == icon[i])
          << "image " << i << " (" << icon[i].width << "x" << icon[i].height
          << ") is not that of the icon file";
    }
  }
}

// A shown top-level window of process `id` with the control `child`.
struct WindowSearch {
  DWORD id;
  int child;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->id && IsWindowVisible(window) &&
      GetDlgItem(window, search->child) != nullptr) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

std::wstring WindowText(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

TEST(ShippedFilesTest, TheInstallersWindowNamesTheProgram) {
  if (installer_path.empty()) GTEST_SKIP() << "no installer was built";
  std::wstring command = L"\"" + installer_path + L"\" /CurrentUser";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(installer_path.c_str(), command.data(), nullptr,
                             nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &process));
  // The text at the bottom of makensis's window is its control 1028.
  constexpr int kBrandingText = 1028;
  WindowSearch search = {process.dwProcessId, kBrandingText, nullptr};
  for (int waited = 0; search.found == nullptr && waited < 20000;
       waited += 50) {
    Sleep(50);
    EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
  }
  std::wstring caption;
  std::wstring branding;
  if (search.found != nullptr) {
    caption = WindowText(search.found);
    branding = WindowText(GetDlgItem(search.found, kBrandingText));
    // Closing the window cancels the install before anything is written.
    PostMessageW(search.found, WM_CLOSE, 0, 0);
  }
  if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    ADD_FAILURE() << "the installer did not end when its window closed";
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  ASSERT_NE(search.found, nullptr) << "the installer shows no window";
  const std::wstring name_and_version =
      FromUtf8(QV_PRODUCT_NAME " " QV_VERSION);
  EXPECT_EQ(caption.rfind(name_and_version + L" Setup", 0), 0u) << caption;
  EXPECT_EQ(branding, name_and_version);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: wine_shipped_files_test PROGRAM.exe CONSOLE.exe "
                 "ICON.ico INSTALLER.exe\n");
    return 2;
  }
  program_path = WindowsPath(argv[1]);
  console_program_path = WindowsPath(argv[2]);
  icon_path = WindowsPath(argv[3]);
  if (argv[4][0] != '\0') installer_path = WindowsPath(argv[4]);
  return RUN_ALL_TESTS();
}
