// The limits `orvane print` keeps to before it draws anything: how many
// copies one job may hold, the text each magnetic track can carry, and the
// room the job's data needs on disk. A failing check throws PrintFailure
// with a message naming the limit, so that a run of many cards can go on
// with the next card.
#pragma once

#include <cstdint>
#include <string>

#include "common/devmode/settings_record.h"

namespace cli {

// More copies than a card printer's hoppers hold many times over: a job this
// large is a typing mistake, and would fill the spool with its data.
inline constexpr int kMaxCopies = 1000;

// The most data one card makes: the driver writes every line of every panel
// of both sides, so it varies little (a side of random noise makes about
// 160 KB).
inline constexpr std::uint64_t kCardBytes = 512 * 1024;

// PDF page numbers, 0-based.
struct PdfPages {
  int front = 0;
  int back = 0;
};

// The pages --pages "FRONT[,BACK]" (1-based) chooses. Page numbers choose
// pages of PDF files only, so a number given for a picture is refused; a
// back page with one file prints that page of the same PDF on the back
// (`back` becomes the front's file).
PdfPages ChoosePages(const std::string& pages, const std::string& front, std::string& back);

// Refuses the job when the settings ask for more copies than one job holds.
void CheckCopies(const devmode::SettingsRecord& merged);

// Refuses the job when a track's text holds a character the printer's track
// format cannot carry or is longer than the track holds, or when the printer
// has no magnetic encoder. `tracks` are the texts of tracks 1 to 3, empty
// when not given.
void CheckTracks(const std::string (&tracks)[3], const devmode::SettingsRecord& merged,
                 const std::string& printer);

// Why the file system holding `path` (a file or directory, which need not
// exist yet) has no room for `bytes`; empty when it has.
std::string FreeSpaceProblem(const std::string& path, std::uint64_t bytes);

// The bytes a job of the settings' copies needs at most.
std::uint64_t JobBytes(const devmode::SettingsRecord& merged);

// Refuses the job when its output, the file `to_file` or else the spool,
// cannot be written or has no room for it.
void CheckOutput(const std::string& to_file, const devmode::SettingsRecord& merged);

}  // namespace cli
