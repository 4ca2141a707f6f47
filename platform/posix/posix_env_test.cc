// PosixEnv's settings file, instance lock, clock and locale, on real files
// and real processes.

#include "platform/posix/posix_env.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/locale_conf.h"
#include "test_support/real_files.h"

namespace quilvarden {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Lists through PosixEnv itself. A folder that cannot be listed gives no names, so an IsEmpty
// check on the result does not prove that the folder exists.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  PosixEnv env{PosixEnvOptions()};
  std::vector<FolderEntry> entries;
  if (env.ListFolder(folder, &entries) == FsStatus::kOk) {
    for (const FolderEntry& entry : entries) names.push_back(entry.name);
  }
  return names;
}

// Because 7 is odd, the values repeat only after 256 bytes, so a shifted or cut record compares
// unequal. Pattern(4) is 1, 8, 15, 22, and index 73 holds 0 (73 * 7 + 1 = 512), so a reader that
// stopped at a zero byte would fail on the 108-byte records.
std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  return bytes;
}

// --- Settings file. ---

class OptionsFile : public ::testing::Test {
 protected:
  OptionsFile() : env_(Options()) {}

  PosixEnvOptions Options() const {
    PosixEnvOptions options;
    // Neither of the two levels exists when a test starts, so a first write has to create a parent
    // as well as the folder itself.
    options.config_folder = temp_.Sub("config/quilvarden");
    return options;
  }
  std::string Folder() const { return temp_.Sub("config/quilvarden"); }
  std::string File() const { return Folder() + "/Options"; }

  // Must stay declared before env_: members are built in declaration order, and the constructor
  // calls Options(), which uses temp_.
  TempFolder temp_;
  PosixEnv env_;
};

TEST_F(OptionsFile, NoFileIsNoValue) {
  // Starts non-empty, so the check below shows that a failed read clears the caller's vector.
  std::vector<uint8_t> value = {1};
  EXPECT_FALSE(env_.ReadOptions(108, &value));
  EXPECT_THAT(value, IsEmpty());
  EXPECT_EQ(env_.OptionsPath(), File());
}

// With a capacity of 108, sizes 107, 108 and 109 test the edge: 108 still fits, while 109 is
// refused as a whole, not cut to 108 bytes. Size 0 reads as true with an empty value, which sets
// an empty file apart from a missing one.
TEST_F(OptionsFile, ValuesUpToTheCapacityReadAsStoredLongerOnesAsNone) {
  struct Case {
    size_t size;
    bool read;
  };
  for (const Case& c : {Case{0, true}, Case{20, true}, Case{107, true},
                        Case{108, true}, Case{109, false}, Case{5000, false}}) {
    SCOPED_TRACE(c.size);
    // The results are ignored on purpose: from the second case on, both folders already exist.
    mkdir(temp_.Sub("config").c_str(), 0700);
    mkdir(Folder().c_str(), 0700);
    const std::vector<uint8_t> stored = Pattern(c.size);
    ASSERT_TRUE(
        WriteTextFile(File(), std::string(stored.begin(), stored.end())));
    // The stray byte must be gone in both outcomes, replaced by the stored bytes or cleared by the
    // refusal.
    std::vector<uint8_t> value = {0xEE};
    EXPECT_EQ(env_.ReadOptions(108, &value), c.read);
    EXPECT_EQ(value, c.read ? stored : std::vector<uint8_t>());
  }
}

TEST_F(OptionsFile, WriteMakesPrivateFoldersAndLeavesOnlyTheValue) {
  const std::vector<uint8_t> record = Pattern(108);
  ASSERT_TRUE(env_.WriteOptions(record.data(), record.size()));
  EXPECT_EQ(ModeOf(temp_.Sub("config")), 0700);
  EXPECT_EQ(ModeOf(Folder()), 0700);
  EXPECT_EQ(ModeOf(temp_.path()), 0755) << "an existing folder was changed";
  // Only the group and other bits have to be clear; the owner bits are left open.
  EXPECT_EQ(ModeOf(File()) & 077, 0);
  std::vector<uint8_t> value;
  ASSERT_TRUE(env_.ReadOptions(108, &value));
  EXPECT_EQ(value, record);

  // A shorter value replaces the whole file; no temporary file stays.
  const std::vector<uint8_t> shorter = Pattern(20);
  ASSERT_TRUE(env_.WriteOptions(shorter.data(), shorter.size()));
  ASSERT_TRUE(env_.ReadOptions(108, &value));
  EXPECT_EQ(value, shorter);
  EXPECT_THAT(NamesIn(Folder()), ElementsAre("Options"));
}

TEST_F(OptionsFile, FailedWriteKeepsTheOldValue) {
  const std::vector<uint8_t> old_record = Pattern(108);
  ASSERT_TRUE(env_.WriteOptions(old_record.data(), old_record.size()));
  // Permission bits do not hold root back, so the write below runs unprivileged. Giving the folder
  // and the file to 65534 lets that user meet them as their owner, with the mode set next as the
  // only obstacle.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(Folder().c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(File().c_str(), 65534, 65534), 0);
  }
  // 0500 leaves reading and searching but no writing, so no file can be created, renamed or
  // removed in the folder.
  ASSERT_EQ(chmod(Folder().c_str(), 0500), 0);
  const PosixEnvOptions options = Options();
  const std::vector<uint8_t> new_record(108, 0x55);
  // The lambda returns 1 for a write that succeeded, so the expected 0 means that WriteOptions
  // reported the failure.
  EXPECT_EQ(RunUnprivileged([&] {
              PosixEnv env(options);
              return env.WriteOptions(new_record.data(), new_record.size()) ? 1
                                                                            : 0;
            }),
            0);
  std::vector<uint8_t> value;
  ASSERT_TRUE(env_.ReadOptions(108, &value));
  EXPECT_EQ(value, old_record);
  EXPECT_THAT(NamesIn(Folder()), ElementsAre("Options"));
}

TEST_F(OptionsFile, SpecialFilesAndMissingFolderReadAsNoValue) {
  // This write is here for its side effect: it creates the folder in which the special files are
  // then put under the name "Options".
  ASSERT_TRUE(env_.WriteOptions(Pattern(4).data(), 4));
  ASSERT_EQ(unlink(File().c_str()), 0);
  // A plain blocking open of a FIFO for reading waits until a writer appears, and here none ever
  // does.
  ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
  std::vector<uint8_t> value;
  EXPECT_FALSE(env_.ReadOptions(108, &value)) << "a FIFO must not hang";
  ASSERT_EQ(unlink(File().c_str()), 0);
  ASSERT_EQ(mkdir(File().c_str(), 0700), 0);
  EXPECT_FALSE(env_.ReadOptions(108, &value));

  // Default options have an empty config_folder, so there is no place for settings and both calls
  // must fail.
  PosixEnv nowhere{PosixEnvOptions()};
  EXPECT_FALSE(nowhere.ReadOptions(108, &value));
  EXPECT_FALSE(nowhere.WriteOptions(Pattern(4).data(), 4));
}

// --- Instance lock. ---

// Another process that makes its own instance marker and keeps it until
// End().
class InstanceProcess {
 public:
  // Forks a child that makes the marker and reports one byte through `ready`. The constructor
  // returns only after that byte or the end of the pipe, so processes created one after another
  // take their marks in that order. Nothing is ever written to `release`; closing its write end is
  // the signal to leave. If a pipe or the fork fails, the answer stays '?'.
  explicit InstanceProcess(const PosixEnvOptions& options) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // The child must drop inherited descriptors, above all the write ends of release pipes, its
      // own and those of earlier InstanceProcess objects. With a copy left open here, that pipe
      // would never reach its end, and the End() waiting for its reader would hang.
      CloseOtherDescriptors({ready[1], release[0]});
      PosixEnv env(options);
      const char answer = env.CreateInstanceMarker() ? 'o' : 'f';
      if (write(ready[1], &answer, 1) != 1) _exit(1);
      char byte;
      // Blocks until the parent closes its end, when read returns 0. Only an interrupted read is
      // repeated.
      while (read(release[0], &byte, 1) < 0 && errno == EINTR) {
      }
      // _exit runs no destructors, so ~PosixEnv is skipped and the mark ends because the kernel
      // closes the descriptors, as it would after a crash. A private folder made by the child
      // therefore stays until the test's temporary folder goes.
      _exit(0);
    }
    // Without this close the parent would hold a write end itself, and the read below would block
    // forever if the child died before answering.
    close(ready[1]);
    close(release[0]);
    release_fd_ = release[1];
    char answer = '?';
    if (read(ready[0], &answer, 1) == 1) answer_ = answer;
    close(ready[0]);
  }

  ~InstanceProcess() { End(); }

  // 'o': another instance was running; 'f': first; '?': no answer.
  char answer() const { return answer_; }

  // Closing comes before waiting, since the child leaves only when the pipe ends. After waitpid
  // the process is gone, and its mark with it, so the next instance can be judged. Both members
  // are reset, which makes the second call from the destructor harmless.
  void End() {
    if (release_fd_ >= 0) close(release_fd_);
    release_fd_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_fd_ = -1;
  char answer_ = '?';
};

class InstanceMarker : public ::testing::Test {
 protected:
  // A private runtime folder; the fallback root is a temporary one too, so
  // no case reaches the real /tmp.
  PosixEnvOptions WithRuntimeFolder() const {
    PosixEnvOptions options;
    options.runtime_folder = temp_.Sub("run");
    options.fallback_runtime_root = temp_.Sub("fallback");
    mkdir(options.runtime_folder.c_str(), 0700);
    return options;
  }

  TempFolder temp_;
};

// B is not the first instance, yet C must still see it after A has ended. So every instance has to
// hold the mark, not just the one that found none.
TEST_F(InstanceMarker, NameLivesWhileAnyInstanceLives) {
  const PosixEnvOptions options = WithRuntimeFolder();
  InstanceProcess a(options);
  EXPECT_EQ(a.answer(), 'f');
  InstanceProcess b(options);
  EXPECT_EQ(b.answer(), 'o');
  a.End();
  InstanceProcess c(options);  // B still runs
  EXPECT_EQ(c.answer(), 'o');
  b.End();
  c.End();
  InstanceProcess d(options);  // all gone
  EXPECT_EQ(d.answer(), 'f');
  EXPECT_THAT(NamesIn(temp_.Sub("run")),
              ElementsAre("TessmarkQuilvardenIsAlreadyRunning"));
}

// Both objects live in one process, so the mark has to belong to the object and not to the
// process. `second` is destroyed before `first` is reset, which leaves nothing for `third` to
// find.
TEST_F(InstanceMarker, MarkEndsWithTheEnvThatMadeIt) {
  const PosixEnvOptions options = WithRuntimeFolder();
  auto first = std::make_unique<PosixEnv>(options);
  EXPECT_FALSE(first->CreateInstanceMarker());
  {
    PosixEnv second(options);
    EXPECT_TRUE(second.CreateInstanceMarker());
  }
  first.reset();
  PosixEnv third(options);
  EXPECT_FALSE(third.CreateInstanceMarker());
}

TEST_F(InstanceMarker, FallbackFolderIsPrivateAndOurs) {
  // Used when there is no runtime folder, or, as here, it is missing.
  PosixEnvOptions options;
  options.runtime_folder = temp_.Sub("no-such-folder");
  options.fallback_runtime_root = temp_.path();
  const std::string folder =
      temp_.Sub("quilvarden-" + std::to_string(geteuid()));
  EXPECT_EQ(options.FallbackInstanceFolder(), folder);
  PosixEnv env(options);
  EXPECT_FALSE(env.CreateInstanceMarker());
  EXPECT_EQ(env.InstanceFolder(), folder);
  EXPECT_EQ(ModeOf(folder), 0700);
  EXPECT_THAT(NamesIn(folder),
              ElementsAre("TessmarkQuilvardenIsAlreadyRunning"));
  InstanceProcess other(options);
  // 'o' proves that the fallback folder is shared between instances; with a private folder each,
  // the answer would be 'f'.
  EXPECT_EQ(other.answer(), 'o');
}

TEST_F(InstanceMarker, RuntimeFolderOpenToOthersIsNotUsed) {
  PosixEnvOptions options;
  options.runtime_folder = temp_.Sub("run");
  options.fallback_runtime_root = temp_.path();
  ASSERT_EQ(mkdir(options.runtime_folder.c_str(), 0700), 0);
  // 0755 gives others no write access, but any mode other than 0700 is refused. The folder must
  // also be left as found, neither used nor repaired, which the last two checks cover.
  ASSERT_EQ(chmod(options.runtime_folder.c_str(), 0755), 0);
  PosixEnv env(options);
  EXPECT_FALSE(env.CreateInstanceMarker());
  EXPECT_EQ(env.InstanceFolder(), options.FallbackInstanceFolder());
  EXPECT_THAT(NamesIn(options.runtime_folder), IsEmpty());
  EXPECT_EQ(ModeOf(options.runtime_folder), 0755);
}

// What a start finds at the fallback folder's name when someone else made
// it, or left it open.
struct Planted {
  const char* name;
  // Creates the obstacle at `at` and returns whether that worked. `elsewhere` is an existing
  // folder with mode 0700 that a symlink can point to.
  std::function<bool(const std::string& at, const std::string& elsewhere)> make;
  // Giving a folder to another user takes root, so such a case is skipped for other users.
  bool needs_root;
};

TEST_F(InstanceMarker, UntrustedFallbackFolderNeverStopsAStart) {
  auto folder_with_mode = [](mode_t mode) {
    return [mode](const std::string& at, const std::string&) {
      // The mode is set with chmod because mkdir applies the umask: with umask 022, asking mkdir
      // for 0777 would give 0755.
      return mkdir(at.c_str(), 0700) == 0 && chmod(at.c_str(), mode) == 0;
    };
  };
  const Planted cases[] = {
      {"a symlink to a folder of ours",
       [](const std::string& at, const std::string& elsewhere) {
         // The target itself would pass the owner and mode checks, so only the link can be the
         // reason for the refusal.
         return MakeSymlink(elsewhere, at);
       },
       false},
      {"ours, open to all", folder_with_mode(0777), false},
      {"ours, open to the group", folder_with_mode(0750), false},
      {"ours, sticky", folder_with_mode(01700), false},
      {"ours, not writable", folder_with_mode(0500), false},
      {"a file",
       [](const std::string& at, const std::string&) {
         return WriteTextFile(at, "", 0600);
       },
       false},
      {"another user's",
       [](const std::string& at, const std::string&) {
         // The mode stays 0700, which leaves the owner as the only thing wrong.
         return mkdir(at.c_str(), 0700) == 0 &&
                chown(at.c_str(), 65534, 0) == 0;
       },
       true},
  };
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && geteuid() != 0) continue;
    // A new root for each case, because every case plants its obstacle under the same name.
    TempFolder temp;
    PosixEnvOptions options;
    options.fallback_runtime_root = temp.path();
    const std::string planted = options.FallbackInstanceFolder();
    const std::string elsewhere = temp.Sub("elsewhere");
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_TRUE(c.make(planted, elsewhere));
    const int planted_mode = ModeOf(planted);
    std::string own;
    {
      PosixEnv env(options);
      EXPECT_FALSE(env.CreateInstanceMarker());
      own = env.InstanceFolder();
      // rfind with position 0 tests for a prefix: it yields 0 when `own` starts with the planted
      // name and "-", else npos.
      EXPECT_EQ(own.rfind(planted + "-", 0), 0u) << own;
      EXPECT_EQ(ModeOf(own), 0700);
      EXPECT_THAT(NamesIn(own),
                  ElementsAre("TessmarkQuilvardenIsAlreadyRunning"));
      // Another start is not stopped either: it makes a folder of its own.
      InstanceProcess other(options);
      // The child gets a private folder too, so the two running instances do not see each other
      // and both count as first.
      EXPECT_EQ(other.answer(), 'f');
    }
    // Nothing was made in, or changed on, what was found; the private
    // folder goes with its instance.
    EXPECT_THAT(NamesIn(elsewhere), IsEmpty());
    // For the symlink, the target was already checked through `elsewhere`.
    if (!IsSymlink(planted)) {
      EXPECT_THAT(NamesIn(planted), IsEmpty());
    }
    EXPECT_EQ(ModeOf(planted), planted_mode);
    // Holds only because the scope above has destroyed `env`, which removes the private folder.
    EXPECT_FALSE(Exists(own));
  }
}

TEST_F(InstanceMarker, FolderOfAnotherUserUnderASharedRoot) {
  // As on a shared /tmp: another user made the folder first.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  const std::string root = temp_.Sub("tmp");
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  // A separate chmod, since the umask could strip bits from the mode given to mkdir.
  ASSERT_EQ(chmod(root.c_str(), 01777), 0);
  // The name that FallbackInstanceFolder() gives for uid 65534, here made and owned by root.
  const std::string planted = root + "/quilvarden-65534";
  ASSERT_EQ(mkdir(planted.c_str(), 0700), 0);
  PosixEnvOptions options;
  options.fallback_runtime_root = root;
  // The folder is examined inside the lambda, while `env` is alive, because the private folder
  // disappears with it. The findings come back as one string, such as "first mine <folder>".
  const std::optional<std::string> seen = RunUnprivilegedForOutput([&] {
    PosixEnv env(options);
    const bool other = env.CreateInstanceMarker();
    struct stat st;
    const std::string folder = env.InstanceFolder();
    // lstat does not follow links, so a symlink would fail the mode check. The mask 07777 includes
    // the setuid, setgid and sticky bits.
    const bool mine = lstat(folder.c_str(), &st) == 0 && st.st_uid == 65534 &&
                      (st.st_mode & 07777) == 0700;
    return std::string(other ? "other " : "first ") + (mine ? "mine " : "? ") +
           folder;
  });
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->rfind("first mine " + planted + "-", 0), 0u) << *seen;
  EXPECT_THAT(NamesIn(planted), IsEmpty());
}

TEST_F(InstanceMarker, NowhereToMarkCountsAsTheOnlyInstance) {
  PosixEnvOptions options;
  // Two levels are missing, so neither the fallback folder nor a private one beside it can be
  // created. This holds for root too, since the cause is a missing parent and not a permission.
  options.fallback_runtime_root = temp_.Sub("missing/root");
  PosixEnv env(options);
  EXPECT_FALSE(env.CreateInstanceMarker());
  EXPECT_EQ(env.InstanceFolder(), "");
}

// --- Clock. ---

TEST(PosixClock, TickCountIsMonotonicMilliseconds) {
  PosixEnv env{PosixEnvOptions()};
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The seconds are multiplied in 64 bits and cut to 32 only at the end: 12 s and 345678901 ns
  // give 12345.
  const uint32_t expected = static_cast<uint32_t>(
      static_cast<uint64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
  const uint32_t first = env.TickCount();
  // The count wraps after 2^32 ms, about 49.7 days, and the unsigned difference stays right across
  // the wrap: 5 - 4294967290 gives 11. A clock that stepped back would give a huge difference and
  // fail.
  EXPECT_LT(static_cast<uint32_t>(first - expected), 1000u);
  const uint32_t second = env.TickCount();
  EXPECT_LT(static_cast<uint32_t>(second - first), 1000u);
}

// --- Locale. ---

TEST(LocaleConf, LangOfLocaleFiles) {
  struct Case {
    const char* text;
    std::optional<std::string> lang;
  };
  // The last LANG line decides, even when it is empty: a later "LANG=" takes back the value before
  // it. LANGUAGE and LC_ALL do not count as LANG, and quotes, a leading "export", a trailing
  // comment and a carriage return are dropped.
  const std::vector<Case> cases = {
      {"LANG=ru_RU.UTF-8\n", "ru_RU.UTF-8"},
      {"LANG=\"ru_RU.UTF-8\"\n", "ru_RU.UTF-8"},
      {"LANG='ru_RU.KOI8-R'", "ru_RU.KOI8-R"},
      {"#  File generated by update-locale\nLANG=en_US.UTF-8\r\n",
       "en_US.UTF-8"},
      {"  export LANG=ru_RU  # comment\n", "ru_RU"},
      {"LANGUAGE=ru_RU\nLC_ALL=ru_RU.UTF-8\n", std::nullopt},
      {"# LANG=ru_RU.UTF-8\n", std::nullopt},
      {"LANG=de_DE.UTF-8\nLANG=ru_RU.UTF-8\n", "ru_RU.UTF-8"},
      {"LANG=ru_RU.UTF-8\nLANG=\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LangOfLocaleConf(c.text), c.lang) << c.text;
  }
}

TEST(LocaleConf, SystemLanguageFromTheFirstFileThatSetsLang) {
  TempFolder temp;
  const std::string debian = temp.Sub("default-locale");
  const std::string systemd = temp.Sub("locale.conf");
  struct Case {
    std::optional<std::string> debian_text;  // nullopt: no such file
    std::optional<std::string> systemd_text;
    uint16_t lang_id;
  };
  // A first file with only LC_TIME does not set LANG, so the second one is read. In the fourth row
  // the first file sets en_GB, which ends the search at 0x0409 although the second file names
  // ru_RU. With neither file the result is 0x0409 as well.
  const std::vector<Case> cases = {
      {"LANG=ru_RU.UTF-8\n", std::nullopt, 0x0419},
      {std::nullopt, "LANG=ru_RU.UTF-8\n", 0x0419},
      {"LC_TIME=ru_RU.UTF-8\n", "LANG=ru_RU.UTF-8\n", 0x0419},
      {"LANG=en_GB.UTF-8\n", "LANG=ru_RU.UTF-8\n", 0x0409},
      {"LANG=ru_UA.UTF-8\n", std::nullopt, 0x0819},
      {std::nullopt, std::nullopt, 0x0409},
  };
  for (const Case& c : cases) {
    // Removes what the previous row wrote, so that nullopt really means a missing file. Failing on
    // an absent file does no harm.
    unlink(debian.c_str());
    unlink(systemd.c_str());
    if (c.debian_text) {
      ASSERT_TRUE(WriteTextFile(debian, *c.debian_text));
    }
    if (c.systemd_text) {
      ASSERT_TRUE(WriteTextFile(systemd, *c.systemd_text));
    }
    PosixEnvOptions options;
    // Replaces the default /etc paths, so the language of the host cannot affect the result.
    options.system_locale_files = {debian, systemd};
    PosixEnv env(options);
    EXPECT_EQ(env.SystemDefaultLangId(), c.lang_id)
        << c.debian_text.value_or("-") << " / " << c.systemd_text.value_or("-");
  }
}

TEST(LocaleConf, UserLanguageFromTheFirstSetVariable) {
  struct Case {
    std::map<std::string, std::string> environment;
    uint16_t lang_id;
  };
  // The order is LC_ALL, LC_MESSAGES, LANG. An empty LC_ALL is passed over, but "C" is a set
  // value: it ends the search at 0x0409 before LANG=ru_RU is reached. LC_TIME has no say, and a
  // suffix such as "@euro" does not change the language.
  const std::vector<Case> cases = {
      {{{"LC_ALL", "ru_RU.UTF-8"}, {"LANG", "en_US.UTF-8"}}, 0x0419},
      {{{"LC_ALL", "en_US.UTF-8"}, {"LANG", "ru_RU.UTF-8"}}, 0x0409},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "ru_RU.KOI8-R"}}, 0x0419},
      {{{"LC_MESSAGES", "C"}, {"LANG", "ru_RU.UTF-8"}}, 0x0409},
      {{{"LANG", "ru_RU@euro"}}, 0x0419},
      {{{"LANG", "ru_UA.UTF-8"}}, 0x0819},
      {{{"LC_TIME", "ru_RU.UTF-8"}}, 0x0409},
      {{}, 0x0409},
  };
  for (const Case& c : cases) {
    PosixEnvOptions options;
    options.environment = c.environment;
    PosixEnv env(options);
    EXPECT_EQ(env.UserDefaultLangId(), c.lang_id)
        << UserLocaleName(c.environment);
  }
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
 public:
  // A null `value` removes the variable. The old value is saved only on the first call for a name,
  // so setting XDG_CONFIG_HOME three times in one test still restores what was there before the
  // first.
  void Set(const char* name, const char* value) {
    if (saved_.count(name) == 0) {
      const char* old = getenv(name);
      // Copied into a string because a later setenv or unsetenv may invalidate the pointer from
      // getenv.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& entry : saved_) {
      if (entry.second) {
        setenv(entry.first.c_str(), entry.second->c_str(), 1);
      } else {
        unsetenv(entry.first.c_str());
      }
    }
  }

 private:
  // nullopt marks a variable that was absent, which is restored with unsetenv; an empty string was
  // present and is set again.
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(PosixEnvOptions, FollowTheXdgRules) {
  ScopedEnvironment environment;
  environment.Set("HOME", "/home/user");
  environment.Set("XDG_CONFIG_HOME", "/cfg");
  environment.Set("XDG_RUNTIME_DIR", "/run/user/1000");
  // LC_ALL is empty and LC_MESSAGES absent; both must be left out of the map, so that LANG is its
  // only entry.
  environment.Set("LC_ALL", "");
  environment.Set("LC_MESSAGES", nullptr);
  environment.Set("LANG", "ru_RU.UTF-8");
  PosixEnvOptions options = PosixEnvOptions::FromProcessEnvironment();
  EXPECT_EQ(options.config_folder, "/cfg/quilvarden");
  EXPECT_EQ(options.runtime_folder, "/run/user/1000");
  EXPECT_EQ(options.environment,
            (std::map<std::string, std::string>{{"LANG", "ru_RU.UTF-8"}}));

  // Relative XDG paths count as unset.
  environment.Set("XDG_CONFIG_HOME", "relative/cfg");
  environment.Set("XDG_RUNTIME_DIR", "run");
  options = PosixEnvOptions::FromProcessEnvironment();
  EXPECT_EQ(options.config_folder, "/home/user/.config/quilvarden");
  // Unlike the configuration folder, the runtime folder has no default under $HOME. It stays
  // empty, and the instance lock then goes to the fallback folder.
  EXPECT_EQ(options.runtime_folder, "");
  environment.Set("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(PosixEnvOptions::FromProcessEnvironment().config_folder,
            "/home/user/.config/quilvarden");
}

}  // namespace
}  // namespace quilvarden
