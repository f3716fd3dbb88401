// The printer's despooler: the body of `orvane spool-worker PRINTER`.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::spooler {

// Where the cards of a spooled job begin: the offset of each card's first
// byte, in order and starting with 0, then the size of the job. The
// despooler sends a job again from a card boundary only; a job it cannot
// divide is one card.
using CardSplitter = std::function<std::vector<std::uint64_t>(int file)>;
std::vector<std::uint64_t> WholeJob(int file);

// Sends the printer's queued jobs to its port, oldest first, until none is
// left: each through the port's language monitor with StartDocPort,
// WritePort (called again with the rest while the monitor takes less than
// offered) and EndDocPort. A job deleted meanwhile stops being fed and goes
// to EndDocPort at once; a job is removed when done. A port that refuses or
// fails is tried again, with growing pauses, for as long as the job and the
// printer exist. At most one despooler runs per printer (a lock); a second
// one returns at once.
//
// Each card is printed once: the job's delivery record (job_delivery.h)
// says what an earlier despooler gave the printer, and the printer's card
// counter says what it printed of it; only the rest is sent again. Where
// the printer cannot tell, the card that was being sent is sent again and
// the job's log says so.
// Returns 0 when the queue was worked off or another despooler has it,
// non-zero when the printer is unknown or was removed.
int RunSpoolWorker(const std::string& printer_name, const CardSplitter& split);
int RunSpoolWorker(const std::string& printer_name);

// The same despooler for a program that prints often (the printer
// application): while stay() says so it keeps the lock between jobs and
// waits for the queue's notification instead of exiting, so the next job is
// sent at once and no despooler has to be started for it. Once stay() is
// false it works off the queue and returns as the other does.
int RunSpoolWorker(const std::string& printer_name, const CardSplitter& split,
                   const std::function<bool()>& stay);

// Starts `orvane spool-worker --stay-while OWNER PRINTER` as a detached
// process: a despooler that stays while process `owner` runs. Nothing
// happens while a despooler of the printer runs.
void StartStayingDespooler(const std::string& printer_name, int owner);

// Runs `body` (a despooler) in a child process and starts it again when it
// dies of a signal, after a pause that grows with each death, so a killed
// despooler does not leave its queue waiting for the next command. The
// child dies with the supervisor. Returns the child's exit status once it
// exits by itself. Call it before the process opens the store or starts a
// thread.
int SuperviseSpoolWorker(const std::string& printer_name, const std::function<int()>& body);

}  // namespace platform::spooler
