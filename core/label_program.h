// What makes one label program differ from the others: its data (screens,
// line count, file layout) and the few steps of its own stock part. The
// shared steps of the core ask the program for these and nothing else.
#pragma once
#include <string_view>
#include <vector>

#include "core/label_design.h"
#include "core/step.h"

namespace quillory {

struct Session;

enum class ProgramKind { StripA, StripB, StripC };

struct ProgramProfile {
  ProgramKind kind;
  std::string_view name;              // "STRIPA"
  std::string_view menuScreen;        // "~X:S=10FORMAT/"
  int refusalColumn;                  // column of the refusal notice's first line
  std::size_t lineCount;              // text lines of the LabelDesign
  std::string_view fileType;          // ".LB1"
  std::vector<DesignField> records;   // the label file's records, in order
  std::string_view saveScreen;        // "~X:S=SAVE100/"
  std::string_view loadScreen;        // "~X:S=LOAD100/"
  std::string_view loadStrip;         // "~X:S=LOAD100,(3,73),(18,80),(3,73)/"
  bool clearAfterLoad;                // STRIPC clears the screen before its label screen
  std::vector<std::string_view> ownScreens;  // every other command only this program sends
};

// One field of text entry: which line of the design it edits and where.
struct EntrySlot {
  DesignField field;
  int currentLine;  // the number that `currentLine` takes while this field is open
  int row;
  int col;
  int width;
};

// The review box and what "N" does before the label screen opens again.
struct ReviewBox {
  std::string_view command;  // "~X:S=350B,(1,49),(6,80),(15,25)/"
  int refusalPauseMs;        // 500, 0 or 1000
};

class LabelProgram {
 public:
  virtual ~LabelProgram() = default;
  virtual const ProgramProfile& profile() const = 0;

  // SelectLabelStock: ends in the label screen (accepted) or the menu bar.
  virtual Next selectLabelStock(Session& s) = 0;
  // The part of OpenLabelScreen after the clear: the stored label screen,
  // ShowLabelLines and DrawLabelOutline.
  virtual void drawLabelScreen(Session& s) = 0;
  // The fields that text entry opens, in order, for the design's height.
  virtual std::vector<EntrySlot> entrySlots(const LabelDesign& d) const = 0;
  // What is drawn before a field opens: markers, the header, prompts.
  // `reopened` is set when the field opens again after Home or help.
  virtual void beforeEntry(Session& s, const EntrySlot& slot, bool reopened) = 0;
  // After a field ended with Enter and its text was stored.
  virtual void afterEntry(Session&, const EntrySlot&) {}
  virtual ReviewBox reviewBox() const = 0;
  // Whether the help page leads to the review instead of the same field.
  virtual bool helpLeadsToReview(const EntrySlot&) const { return false; }
};

}  // namespace quillory
