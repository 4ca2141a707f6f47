// The console program itself under Wine, on real files: started as a
// separate process with its standard output and error sent to files, as a
// script on Windows runs it.
//   wine_console_program_test PATH-OF-quilvarden-kill.exe  (Unix path: Z:)

#include <cstdio>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/win32/wide_text.h"
#include "test_support/listed_location.h"
#include "test_support/real_folder.h"
#include "ui/win32/win32_api.h"

namespace quilvarden {
namespace {

std::wstring program_path;

// All that `file` holds, read from its start; the handle is closed.
std::string ReadBack(HANDLE file) {
  std::string text;
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    text.append(buffer, got);
  }
  CloseHandle(file);
  return text;
}

struct Ran {
  long status = -1;
  std::string out;
  std::string err;
};

std::wstring Wide(const std::string& utf8) {
  std::wstring wide;
  EXPECT_TRUE(Utf8ToWide(utf8, &wide)) << utf8;
  return wide;
}

class ConsoleProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(files_.path().empty());
    ASSERT_FALSE(outputs_.path().empty());
  }

  // Runs the program in the files' folder with `arguments` (each quoted).
  Ran Run(const std::vector<std::string>& arguments) {
    Ran ran;
    std::wstring command = L"\"" + program_path + L"\"";
    for (const std::string& a : arguments) command += L" \"" + Wide(a) + L"\"";
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const std::string out_path = outputs_.At("out");
    const std::string err_path = outputs_.At("err");
    // Read back through the same handles once the program has ended: the
    // program's writes moved their shared file position.
    const DWORD access = GENERIC_READ | GENERIC_WRITE;
    HANDLE out = CreateFileW(Wide(out_path).c_str(), access, 0, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileW(Wide(err_path).c_str(), access, 0, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    HANDLE in = CreateFileW(L"NUL", GENERIC_READ, 0, &inherit, OPEN_EXISTING, 0,
                            nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const std::wstring folder = Wide(files_.path());
    if (CreateProcessW(program_path.c_str(), command.data(), nullptr, nullptr,
                       TRUE, DETACHED_PROCESS, nullptr, folder.c_str(),
                       &startup, &process)) {
      if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        ran.status = static_cast<long>(code);
      } else {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 10000);
      }
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
    CloseHandle(in);
    ran.out = ReadBack(out);
    ran.err = ReadBack(err);
    return ran;
  }

  std::string At(const std::string& name) { return files_.At(name); }

  // The exit status of a run whose files all had every pass written, on
  // the test folder's file system: 0 where the system tells where a file's
  // bytes lie, 1 where it cannot tell (Wine), with a line for each file.
  int AllWritten() {
    const std::string probe = At(".probe");
    EXPECT_TRUE(files_.WriteFile(probe, "p"));
    const bool measured =
        FilledStatusAt(files_.env(), probe) == quilvarden::RowStatus::kFilled;
    files_.RemoveFile(probe);
    return measured ? 0 : 1;
  }

  RealFolder files_;
  RealFolder outputs_;
};

const std::string kSecret = "the secret content that must not survive";

TEST_F(ConsoleProgramTest, DestroysFilesAsAskedAndSaysSoByItsStatus) {
  // A name beyond ASCII reaches the program through its UTF-16 command
  // line and is destroyed under exactly that name.
  const std::string name = "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.txt";  // файл
  ASSERT_TRUE(files_.WriteFile(At(name), kSecret));
  const int all_written = AllWritten();
  Ran ran = Run({"-u", "-y", name});
  EXPECT_EQ(ran.status, all_written) << ran.err;
  EXPECT_FALSE(files_.Exists(At(name)));
  EXPECT_FALSE(files_.Exists(At("00000001")));
  if (all_written == 0) {
    EXPECT_EQ(ran.err, "");
  }

  ASSERT_TRUE(files_.WriteFile(At("kept"), kSecret));
  ran = Run({"--passes=2", "kept"});
  EXPECT_EQ(ran.status, all_written) << ran.err;
  EXPECT_FALSE(files_.Exists(At("kept")));
  const std::optional<std::string> left = files_.ReadFile(At("00000001"));
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(left->size(), kSecret.size());
  EXPECT_EQ(left->find("secret"), std::string::npos);
}

TEST_F(ConsoleProgramTest, ReadOnlyFilesAndFoldersNeedTheirOptions) {
  ASSERT_TRUE(files_.WriteFile(At("ro"), kSecret));
  ASSERT_TRUE(files_.SetReadOnly(At("ro"), true));
  ASSERT_TRUE(files_.WriteFile(At("d/sub/a"), kSecret));

  Ran ran = Run({"-u", "ro", "d"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(files_.ReadFile(At("ro")), kSecret);
  EXPECT_EQ(files_.ReadFile(At("d/sub/a")), kSecret);
  EXPECT_NE(ran.err.find("ro: read-only: skipped without -f"),
            std::string::npos)
      << ran.err;
  EXPECT_NE(ran.err.find("d: is a folder: not destroyed without -r"),
            std::string::npos)
      << ran.err;

  ran = Run({"--dry-run", "-r", "-u", "d"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(files_.ReadFile(At("d/sub/a")), kSecret);
  EXPECT_NE(ran.out.find("Would destroy 1 file(s)"), std::string::npos)
      << ran.out;

  ran = Run({"-ufr", "ro", "d"});
  EXPECT_EQ(ran.status, AllWritten()) << ran.err;
  EXPECT_FALSE(files_.Exists(At("ro")));
  EXPECT_FALSE(files_.Exists(At("d/sub/a")));
  EXPECT_TRUE(files_.Exists(At("d/sub")));
}

TEST_F(ConsoleProgramTest, BadUsageTouchesNothing) {
  ASSERT_TRUE(files_.WriteFile(At("f"), kSecret));
  const std::vector<std::vector<std::string>> cases = {
      {"--passes=0", "-u", "f"},
      {"-n", "abc", "-u", "f"},
      {"--bogus", "-u", "f"},
      {"-u", "-y"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.front());
    const Ran ran = Run(args);
    EXPECT_EQ(ran.status, 2) << ran.err;
    EXPECT_NE(ran.err.find("Usage: quilvarden-kill"), std::string::npos)
        << "[" << ran.err << "] [" << ran.out << "]";
    EXPECT_EQ(files_.ReadFile(At("f")), kSecret);
  }
}

}  // namespace
}  // namespace quilvarden

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: wine_console_program_test PATH-OF-quilvarden-kill\n");
    return 2;
  }
  std::string path = argv[1];
  if (!path.empty() && path[0] == '/') {
    path = "Z:" + path;
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
  }
  quilvarden::program_path.assign(path.begin(), path.end());
  return RUN_ALL_TESTS();
}
