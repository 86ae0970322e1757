/*
 * Keeps a list of chosen files across runs and fills the shown choice from it on other threads.
 * The constructor reads the kept text and, when it lists files in use, starts a detached scan
 * whose result is applied only if the choice has not changed since. Picking jobs run on another
 * detached thread; results left under the shared work mutex are taken by poll, which rewrites the
 * kept text and shows what was found. The busy flag lets one job run at a time and makes
 * stopShowing wait out a job.
 */
#include "win/ChoiceKeeper.h"

#include <system_error>
#include <thread>
#include <utility>

#include "os/ChoiceDialogs.h"
#include "os/Log.h"
#include "os/ThreadName.h"

namespace lum::win {

void tellPerson(os::ChoiceDialogs* dialogs, const os::NativeWindow* owner, const ChoiceNotice& notice) {
  // Only when both are empty is nothing shown; a caption alone or a text alone still goes out.
  if (notice.caption.empty() && notice.text.empty()) return;
  if (dialogs == nullptr) {
    logErr("message: %s\n%s\n", notice.caption.c_str(), notice.text.c_str());
    return;
  }
  dialogs->showNotice(owner, notice.caption, notice.text);
}

ChoiceLists resumedLists(ChoiceLists lists) {
  // With nothing in use the set-aside list becomes the list in use and is emptied; a non-empty use
  // list leaves both as they are.
  if (lists.use.empty()) lists.use = std::exchange(lists.away, {});
  return lists;
}

void leaveResult(ChoiceWork& work, PickResult result) {
  std::lock_guard lock(work.mutex);
  // A result not yet polled is replaced by the later one.
  work.pending = std::move(result);
}

ChoiceKeeper::ChoiceKeeper(Kind kind, std::optional<std::string> keptText, std::function<void(std::string)> writer,
                           ChoiceTools tools)
    : kind_(kind), writer_(std::move(writer)), tools_(std::move(tools)) {
  // Stays 0 without kept text, so nothing is logged.
  std::size_t passedOver = 0;
  if (keptText) lists_ = readChoiceList(*keptText, &passedOver);
  if (passedOver != 0) logErr("%s: %zu lines of the %s kept passed over\n", kind_.noun, passedOver, kind_.noun);
  if (!lists_.use.empty()) startScan();
}

void ChoiceKeeper::startScan() {
  // The scan owns what it reads; its result lands only when nothing replaced the files shown meanwhile.
  try {
    // Everything the scan needs is copied into the thread, so it touches no member of this keeper,
    // which the detached thread may outlive; the change count is taken now, before any later
    // change.
    std::thread([choice = choice_, chosen = lists_.use, changes = choice_->changes(), tools = tools_,
                 scanLine = kind_.scanLine] {
      os::nameThisThread("lum chosen scan");
      // Without an extensions tool the scan gets an empty list.
      const std::vector<std::string> extensions = tools.extensions ? tools.extensions() : std::vector<std::string>{};
      GatherResult gathered = gatherChosen(chosen, tools.look, extensions);
      scanLine(gathered);
      choice->setIfUnchanged(changes, std::move(gathered.found));
    }).detach();
  } catch (const std::system_error& error) {
    // std::thread throws when no thread can start; the kept list then stays unscanned.
    logErr("%s: what was chosen last time is not looked for (no thread: %s)\n", kind_.noun, error.what());
  }
}

MenuChoiceState ChoiceKeeper::menuState(bool placeShowsThem, std::vector<std::string> places) const {
  MenuChoiceState state;
  state.placeShowsThem = placeShowsThem;
  state.chosen = !lists_.use.empty();
  state.setAside = !lists_.away.empty();
  state.busy = work_->busy.load();
  state.places = std::move(places);
  return state;
}

void ChoiceKeeper::write() {
  if (writer_) writer_(writeChoiceList(lists_, kind_.header));
}

void ChoiceKeeper::stopShowing() {
  // While a job runs, its result would overwrite both lists at the next poll, so the request is
  // dropped.
  if (work_->busy.load()) return;
  if (!lists_.use.empty()) {
    // The use list moves to the set-aside list; when use is already empty, the earlier set-aside
    // list is kept.
    lists_.away = std::exchange(lists_.use, {});
  }
  write();
  choice_->set({});
}

void ChoiceKeeper::poll() {
  std::optional<PickResult> result;
  {
    std::lock_guard lock(work_->mutex);
    // The result is taken and cleared under the lock; applying it happens outside, so the lock is
    // held only briefly.
    result = std::exchange(work_->pending, std::nullopt);
  }
  if (!result) return;
  lists_.use = std::move(result->use);
  lists_.away = std::move(result->away);
  write();
  logOut("%s: %zu chosen\n", kind_.noun, result->found.size());
  choice_->set(std::move(result->found));
}

void ChoiceKeeper::startWork(PickJob job, JobWork work) {
  // exchange returns the old value, so a second start while one job runs is dropped without a
  // word.
  if (work_->busy.exchange(true)) return;
  // The job carries the shared work record, so its thread can clear busy even after this keeper is
  // gone.
  job.work = work_;
  try {
    std::thread([job = std::move(job), work = std::move(work)]() mutable {
      os::nameThisThread("lum chosen job");
      work(job);
      // busy is cleared only after work returns.
      job.work->busy.store(false);
    }).detach();
  } catch (const std::system_error& error) {
    // No thread will clear busy, so it is reset here, or every later start would be refused.
    work_->busy.store(false);
    logErr("%s: the choice could not start (no thread: %s)\n", kind_.noun, error.what());
  }
}

}  // namespace lum::win
