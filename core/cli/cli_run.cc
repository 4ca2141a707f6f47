// One run of the console program.

#include "core/cli/cli_run.h"

#include <algorithm>
#include <utility>

#include "core/cli/cli_status.h"
#include "core/cli/cli_texts.h"
#include "core/cli/progress_line.h"
#include "core/controller/main_controller.h"
#include "core/filelist/drop_walk.h"
#include "core/texts/group_digits.h"
#include "core/texts/outcome_texts.h"
#include "core/texts/storage_texts.h"
#include "core/texts/string_table.h"
#include "core/texts/utf8.h"

namespace quilvarden {
namespace {

// How often the progress line is redrawn, at most, and how often the stop
// signals are looked at while a file is in flight.
constexpr uint32_t kDrawMs = 200;
constexpr uint32_t kPollMs = 50;
// The speed is measured over at least this long.
constexpr uint32_t kSpeedMs = 1000;

std::string Count(uint64_t n) { return std::to_string(n); }

}  // namespace

// The thread worker, with every outcome handed on together with the row
// its job was made from, before the run applies it.
class CliRun::EndingWorker final : public KillWorker {
 public:
  EndingWorker(KillWorker& inner, CliRun& owner)
      : inner_(inner), owner_(owner) {}

  void Start(KillJob job, Done done) override {
    // The row is taken from the job in its own statement before the job is moved on. Within a
    // single call the order of arguments is not fixed, and Wrap could be handed a row already
    // moved from.
    Done wrapped = Wrap(job.row, std::move(done));
    inner_.Start(std::move(job), std::move(wrapped));
  }
  void Stop() override { inner_.Stop(); }
  void SetPaused(bool paused) override { inner_.SetPaused(paused); }
  JobProgress Progress() const override { return inner_.Progress(); }
  bool Queue(KillJob job, Done done) override {
    Done wrapped = Wrap(job.row, std::move(done));
    return inner_.Queue(std::move(job), std::move(wrapped));
  }
  size_t Revoke() override { return inner_.Revoke(); }

 private:
  Done Wrap(FileRow row, Done done) {
    // The callback keeps its own copy of the row, so the file is reported under the path it was
    // listed with even if the run renames it.
    return [this, row = std::move(row),
            done = std::move(done)](KillJobOutcome outcome) {
      FileEnd end;
      end.row = row;
      end.outcome = outcome;
      end.started = true;
      // The timing is read and the flag cleared before done runs. If done starts another file,
      // OnFileStarted sets both fields anew, and reading them afterwards would time the wrong
      // file. Without the flag, duration_ms counts from a stale tick and means nothing.
      end.timed = owner_.flight_timed_;
      end.duration_ms = owner_.env_.TickCount() - owner_.flight_tick_;
      owner_.flight_timed_ = false;
      // The run applies the outcome first, so Ended sees the run as it stands afterwards. The
      // outcome can be moved away here because end already holds a copy.
      done(std::move(outcome));
      owner_.Ended(end);
    };
  }

  KillWorker& inner_;
  CliRun& owner_;
};

// A walk_paths of another length than options.paths, the empty default included, is replaced by
// options.paths, because ListPaths pairs the two by index. The options are kept by reference and
// must outlive this object.
CliRun::CliRun(Env& env, Console& console, const CliOptions& options,
               Language language, std::vector<std::string> walk_paths,
               std::vector<FileEndSink*> sinks)
    : env_(env),
      console_(console),
      options_(options),
      language_(language),
      walk_paths_(walk_paths.size() == options.paths.size()
                      ? std::move(walk_paths)
                      : options.paths),
      sinks_(std::move(sinks)),
      fill_(env) {
  settings_.language = language;
  settings_.passes = options.passes;
  settings_.processReadOnly = options.force ? 1 : 0;
  settings_.deleteFiles = options.delete_files ? 1 : 0;
  const std::string_view message = !options.message_on ? std::string_view()
                                   : options.message_given
                                       ? std::string_view(options.message)
                                       : std::string_view(kDefaultFunnyMessage);
  // Zeroed first, so the bytes after a short message are zero. The message must fit the array, and
  // its length one byte, by the time it gets here.
  settings_.funnyMessage.fill('\0');
  std::copy(message.begin(), message.end(), settings_.funnyMessage.begin());
  settings_.funnyMessageLength = static_cast<uint8_t>(message.size());
}

CliRun::~CliRun() {
  // The run lets go of the worker before the worker goes.
  run_.reset();
  // EndingWorker holds a reference to the thread worker, so it goes first. The view and the posted
  // tasks go later, with the other members.
  worker_.reset();
  thread_worker_.reset();
}

// The early returns come before RunFiles, and in those cases no sink is called, not even RunEnded.
int CliRun::Run() {
  if (!ListPaths()) {
    ErrLine(CliLine(language_, CliText::kNotConfirmed));
    return kCliSomeNotDone;
  }
  // An empty folder walked with recursion ends here with success, while a list left empty by
  // refusals gives kCliSomeNotDone.
  if (files_.size() == 0) {
    if (!options_.quiet) ErrLine(CliLine(language_, CliText::kNothingToDo));
    return refused_ ? kCliSomeNotDone : kCliAllDestroyed;
  }
  if (options_.dry_run) {
    DryRun();
    return refused_ ? kCliSomeNotDone : kCliAllDestroyed;
  }
  // With no terminal to ask at, the run starts without a question, just as it does with the yes
  // option.
  if (!options_.yes && console_.CanAsk() && !Ask()) {
    ErrLine(CliLine(language_, CliText::kNotConfirmed));
    return kCliSomeNotDone;
  }
  const size_t listed = files_.size();
  const bool went_on = RunFiles();
  ClearProgress();
  // What the run never reached, or left in flight.
  for (size_t i = 0; i < files_.size(); ++i) {
    // Rows in any other status are passed over, so a file already reported through EndingWorker is
    // not counted or told to the sinks again.
    const FileRow& row = files_.row(i);
    if (row.status != RowStatus::kQueued &&
        row.status != RowStatus::kProcessing &&
        row.status != RowStatus::kWaitingForFs) {
      continue;
    }
    FileEnd end;
    end.row = row;
    end.outcome.status = row.status;
    end.abandoned = row.status != RowStatus::kQueued;
    Ended(end);
  }
  bool sinks_ok = true;
  // RunEnded stands left of the && so that every sink is called even after an earlier one has
  // failed.
  for (FileEndSink* sink : sinks_) sinks_ok = sink->RunEnded() && sinks_ok;
  if (!sinks_ok) {
    ErrLine(std::string(kCliProgramName) + ": " +
            CliLine(language_, CliText::kReportFailed,
                    {ShownPath(options_.report_path, env_.path_style())}));
  }
  if (!went_on) abandoned_ = true;
  if (progress_ || options_.verbose) {
    ErrLine(CliLine(language_, CliText::kSummary,
                    {Count(destroyed_), Count(listed)}));
  }
  // One refused path is enough for kCliSomeNotDone: with 3 files listed and 3 destroyed, a folder
  // left out still gives 1.
  return !refused_ && sinks_ok && destroyed_ == listed ? kCliAllDestroyed
                                                       : kCliSomeNotDone;
}

bool CliRun::ListPaths() {
  for (size_t i = 0; i < walk_paths_.size(); ++i) {
    if (console_.StopSignals() > 0) return false;
    ListOne(options_.paths[i], walk_paths_[i]);
  }
  files_.FlushInserted();
  // Looked at once more because ListOne returns nothing when a stop cuts it short, and a stop
  // during the last path would otherwise go unseen.
  return console_.StopSignals() == 0;
}

void CliRun::ListOne(const std::string& given, const std::string& path) {
  DropWalk walk(env_, {path});
  WalkBatch batch;
  DropReport top;
  walk.Step(&batch);
  // A dropped folder's first step opens it and finds nothing yet; every
  // other item is found, or left out, in that one step.
  const bool folder = !walk.done();
  if (folder && !options_.recursive) {
    refused_ = true;
    PathLine(given, CliLine(language_, CliText::kIsFolder));
    return;
  }
  if (!AppendFound(files_, std::move(batch), language_, &top)) {
    refused_ = true;
    PathLine(given, CliLine(language_, CliText::kTableFull));
    return;
  }
  // The batch was handed over by move, so it is cleared before the next Step fills it again.
  batch.Clear();
  // Here the given path is itself the item, so the line carries no count. For things found inside
  // a folder, say_inside gives one line per kind with their number.
  const auto say_top = [&](size_t count, CliText text) {
    if (count == 0) return;
    refused_ = true;
    PathLine(given, CliLine(language_, text));
  };
  say_top(top.missing, CliText::kMissing);
  say_top(top.links, CliText::kSymlink);
  say_top(top.special, CliText::kSpecial);
  say_top(top.unreadable, CliText::kUnreadable);
  if (!folder) return;

  DropReport inside;
  while (walk.Step(&batch)) {
    // Returns without the lines on what was left out: ListPaths then gives false and nothing is
    // destroyed.
    if (console_.StopSignals() > 0) return;
    const bool room = AppendFound(files_, std::move(batch), language_, &inside);
    batch.Clear();
    if (!room) {
      PathLine(given, CliLine(language_, CliText::kTableFull));
      refused_ = true;
      // Leaves the loop rather than the method, so what was left out so far is still told. Rows
      // from earlier batches stay listed and the run can go on with them.
      break;
    }
  }
  const auto say_inside = [&](size_t count, CliText text) {
    if (count == 0) return;
    refused_ = true;
    PathLine(given, CliLine(language_, text, {FormatCount(count)}));
  };
  say_inside(inside.links, CliText::kInsideLinks);
  say_inside(inside.special, CliText::kInsideSpecial);
  say_inside(inside.unreadable + inside.missing, CliText::kInsideUnreadable);
  say_inside(inside.mounts, CliText::kInsideMounts);
}

void CliRun::DryRun() {
  const ListTotals& totals = files_.totals();
  std::string out =
      CliLine(language_, CliText::kDryRunHeader,
              {FormatCount(totals.row_count), FormatCount(totals.total_size)}) +
      "\n";
  for (size_t i = 0; i < files_.size(); ++i) {
    const FileRow& row = files_.row(i);
    out += ShownPath(row.path, env_.path_style()) + "\n";
    out += "    " +
           CliLine(language_, CliText::kDryRunSize, {FormatCount(row.size)});
    if ((row.attributes & kAttrReadOnly) != 0) {
      out +=
          ", " + (options_.force
                      ? std::string(StatusText(language_, RowStatus::kReadOnly))
                      : CliLine(language_, CliText::kDryRunSkipped));
    }
    out += "\n";
    if (row.origin.link_count > 1) {
      out += "    " +
             CliLine(language_, CliText::kDryRunLinks,
                     {Count(row.origin.link_count)}) +
             "\n";
    }
    const std::string tip = StorageTip(language_, row.origin.storage);
    size_t begin = 0;
    // Indents each line of the tip. For "a\nb" begin goes 0, 2, 4 and the loop ends as 4 is past
    // the size of 3; an empty tip adds nothing.
    while (begin < tip.size()) {
      size_t end = tip.find('\n', begin);
      if (end == std::string::npos) end = tip.size();
      out += "    " + tip.substr(begin, end - begin) + "\n";
      begin = end + 1;
    }
  }
  console_.Out(out);
}

bool CliRun::Ask() {
  const Texts texts(language_);
  std::string question = StartQuestion(texts, files_);
  if (question.empty() || question.back() != '\n') question += '\n';
  console_.Err(question + CliLine(language_, CliText::kAnswerPrompt));
  const std::optional<std::string> answer = console_.ReadAnswer();
  // With no answer the cursor may still stand behind the prompt, so the line is ended here.
  if (!answer) console_.Err("\n");
  // A stop signal that came during the question overrides a yes.
  return answer && IsYesAnswer(*answer) && console_.StopSignals() == 0;
}

bool CliRun::RunFiles() {
  progress_ = console_.ErrorIsTerminal() && !options_.quiet;
  fill_.SetOddWordMaskFromTickCount();
  fill_.BuildFillPool();
  posted_ = std::make_unique<PostedTasks>();
  thread_worker_ = std::make_unique<ThreadKillWorker>(env_, fill_, *posted_);
  worker_ = std::make_unique<EndingWorker>(*thread_worker_, *this);
  view_ =
      std::make_unique<HeadlessRunView>(options_.force, options_.delete_files);
  // Set before StartKillRun, so that the first file is timed too.
  view_->OnFileStarted([this](size_t) {
    flight_tick_ = env_.TickCount();
    flight_timed_ = true;
  });
  // The run is given the wrapper, not the thread worker itself; that is how each outcome reaches
  // Ended.
  run_ = std::make_unique<KillRun>(env_, settings_, files_, fill_, *view_,
                                   worker_.get());
  run_->SetVerifyAfterWriting(options_.verify);
  // A stop heard since the question stops the run before its first file.
  signals_handled_ = 0;
  // A run that did not start gives true, as there is no need to end at once; Run then reports the
  // rows still queued.
  if (!run_->StartKillRun()) return true;
  speed_tick_ = env_.TickCount();
  return DriveKillRun(*run_, *view_, *posted_, kPollMs,
                      [this] { return Between(); });
}

bool CliRun::Between() {
  const int heard = console_.StopSignals();
  // StopSignals is a running count, so each signal is acted on once. The first stops the run and
  // the second, with a file in flight, gives up on it. If both arrive between two polls, heard is
  // 2 and both steps happen in this one call.
  if (heard > signals_handled_) {
    if (signals_handled_ == 0) {
      ClearProgress();
      if (!options_.quiet) ErrLine(CliLine(language_, CliText::kStopping));
      run_->StopKillRun();
    }
    signals_handled_ = heard;
    if (heard >= 2 && run_->in_flight()) {
      // As the window's second close: the worker is not waited for.
      ErrLine(CliLine(language_, CliText::kEndingNow));
      return false;
    }
  }
  if (progress_ && run_->in_flight()) {
    run_->PollProgress();
    DrawProgress(false);
  }
  return true;
}

void CliRun::DrawProgress(bool force) {
  const uint32_t now = env_.TickCount();
  // The unsigned difference stays right when the tick count wraps: from 4294967200 to 50 is 146
  // ms, so no redraw yet. After a ClearProgress the line is drawn without waiting.
  if (!force && progress_shown_ && now - last_draw_ < kDrawMs) return;
  last_draw_ = now;
  if (now - speed_tick_ >= kSpeedMs) {
    const uint64_t done = view_->run_done();
    // 5000000 more bytes in 1250 ms give 4000000 bytes per second. The min makes the speed 0, not
    // a huge wrapped number, should done ever fall below the last reading. The divisor is at least
    // kSpeedMs.
    speed_ = (done - std::min(done, speed_done_)) * 1000 / (now - speed_tick_);
    speed_done_ = done;
    speed_tick_ = now;
  }
  ProgressState state;
  const size_t position = run_->position();
  // The position can lie past the last row, and the path then stays empty.
  if (position < files_.size()) state.path = files_.row(position).path;
  state.file_done = view_->file_done();
  state.file_size = view_->file_total();
  state.run_done = view_->run_done();
  state.run_total = view_->run_total();
  state.bytes_per_second = speed_;
  state.style = env_.path_style();
  // One column is left free, so the line does not wrap and "\r" can still return to its start. A
  // width of 80 gives 79, and one reported as 0 gives 19.
  const size_t columns = std::max<size_t>(console_.Columns(), 20) - 1;
  std::string line = FormatProgressLine(language_, state, columns);
  // Padded to the width, so that no longer line drawn before shows behind.
  const size_t points = CountCodePoints(line);
  // Counted in code points, since a path with multi-byte characters has more bytes than characters
  // and would be padded too little.
  if (points < columns) line.append(columns - points, ' ');
  console_.Err("\r" + line);
  progress_shown_ = true;
}

void CliRun::ClearProgress() {
  if (!progress_shown_) return;
  const size_t columns = std::max<size_t>(console_.Columns(), 20) - 1;
  console_.Err("\r" + std::string(columns, ' ') + "\r");
  progress_shown_ = false;
}

void CliRun::ErrLine(const std::string& line) {
  ClearProgress();
  console_.Err(line + "\n");
}

void CliRun::PathLine(const std::string& path, const std::string& text) {
  ErrLine(std::string(kCliProgramName) + ": " +
          ShownPath(path, env_.path_style()) + ": " + text);
}

// Reached from EndingWorker as outcomes arrive and from Run for leftover rows. A file that was not
// destroyed gets its line even when quiet is set.
void CliRun::Ended(const FileEnd& end) {
  const FileVerdict verdict =
      VerdictOf(language_, end, options_.delete_files, env_.path_style());
  if (verdict.destroyed) {
    ++destroyed_;
    if (options_.verbose) {
      ErrLine(ShownPath(end.row.path, env_.path_style()) + ": " + verdict.text);
    }
  } else {
    PathLine(end.row.path, verdict.text);
  }
  for (FileEndSink* sink : sinks_) sink->FileEnded(end);
  // Forced, so that a next file already in flight shows at once and a line cleared by the message
  // above comes back.
  if (progress_ && run_ != nullptr && run_->in_flight()) DrawProgress(true);
}

}  // namespace quilvarden
