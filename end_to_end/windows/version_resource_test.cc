// What Explorer's Properties show for the files a Windows user downloads,
// read back as Explorer reads them: the version resource's fixed numbers,
// its first translation and the texts of that translation, against the
// project's version and copyright line as the build states them.
//   wine_version_resource_test PROGRAM.exe INSTALLER.exe
// (a Unix path is taken as Z:; an installer of "" is not checked).

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/win32/windows_api.h"

// Included after <windows.h>.
#include <winver.h>

namespace {

std::wstring program_path;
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

TEST(VersionResourceTest, TheProgramNamesItselfItsVersionAndItsMaker) {
  const VersionResource resource = Read(program_path);
  ExpectTheProduct(resource);
  EXPECT_EQ(resource.code_page, 1200);  // UTF-16, as the texts are stored
  EXPECT_EQ(resource.fixed.dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(resource.fixed.dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(Text(resource, L"FileDescription"), FromUtf8(QV_FILE_DESCRIPTION));
  EXPECT_EQ(Text(resource, L"OriginalFilename"), L"quilvarden.exe");
  EXPECT_EQ(Text(resource, L"InternalName"), L"quilvarden");
}

TEST(VersionResourceTest, TheInstallerNamesTheSameProduct) {
  if (installer_path.empty()) GTEST_SKIP() << "no installer was built";
  const VersionResource resource = Read(installer_path);
  ExpectTheProduct(resource);
  EXPECT_EQ(Text(resource, L"FileDescription"),
            FromUtf8(QV_PRODUCT_NAME " setup"));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: wine_version_resource_test PROGRAM.exe "
                 "INSTALLER.exe\n");
    return 2;
  }
  program_path = WindowsPath(argv[1]);
  if (argv[2][0] != '\0') installer_path = WindowsPath(argv[2]);
  return RUN_ALL_TESTS();
}
