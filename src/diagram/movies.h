// Movie buttons of the Diagram without a window: which button the media
// player holds, what a click, the end of the film, a mode switch and the
// button's properties do with it, the placing of the player's own buttons,
// and the movie tool that makes a button. The player itself is an interface:
// the program installs one built on the platform's multimedia library, tests
// a fake one. Without a player (or without a multimedia backend) a click says
// that audio-visual files cannot be played in this build.
//
// How to use it:
//   Movies().Install(&player);
//   int i = MovieButtonTool(TheDiagram(), windowNo, ButtonDialogs());
//   Movies().Click(TheDiagram(), i);        // run-mode press on the button
//   Movies().Ended(TheDiagram());           // the player reached the end
#pragma once
#include <string>

#include "diagram/buttons.h"
#include "diagram/diagram_model.h"

namespace zor {

// The Diagram's media player as the movie buttons drive it.
class MoviePlayer {
 public:
  virtual ~MoviePlayer() = default;
  // Whether audio-visual files can be played at all (a multimedia backend).
  virtual bool Available() const = 0;
  // Closes any file, then opens path to be shown over button `index`.
  virtual void Load(int index, const std::string& path) = 0;
  // Stops, hides and closes the player.
  virtual void Close() = 0;
  // Plays from the current position (a paused film resumes); sound muted
  // unless withSound.
  virtual void Play(bool withSound) = 0;
  virtual void Pause() = 0;
  // Stops and rewinds to the start.
  virtual void Stop() = 0;
  virtual bool Playing() const = 0;
  // Shows the first frame without playing and takes it as the button's face.
  virtual void ShowFirstFrame() = 0;
  // Takes the frame shown now as the button's face.
  virtual void TakeFace() = 0;
  // The player's control buttons at (left, top) in Diagram coordinates of
  // the button's window, or hidden.
  virtual void ShowControls(bool shown, int left, int top) = 0;
  virtual int ControlsWidth() const { return 150; }
};

// The message of a click when nothing can play audio-visual files.
inline constexpr char kMoviesUnavailable[] = "Playing audio-visual files is not available in this build.";

// Where the player's control buttons go for button b: centred under it, 2
// pixels below its bottom, never left of the window's edge. The left
// reference is the value of the button's left variable when it has one.
struct ControlsPlace {
  int left = 0, top = 0;
};
ControlsPlace MovieControlsPlace(const DiagramButtonRec& b, int controlsWidth);

class MovieButtons {
 public:
  // The player (nullptr: none). Forgets the current button.
  void Install(MoviePlayer* player);
  MoviePlayer* Player() const { return player_; }
  // The button whose film the player holds, -1 none.
  int Current() const { return current_; }

  // Loads the button's film and shows its first frame (a new or edited
  // button, a document read, a window activated). Says nothing when the
  // film cannot be played.
  void Step(DiagramModel& m, int index);
  // Plays the button's film: the player's buttons shown (with ShowButtons)
  // or hidden, the film loaded unless already held, sound by WithSound.
  void PlayMovie(DiagramModel& m, int index);
  // A press in run mode: another button's film replaces the held one; with
  // ShowButtons the player's buttons appear; otherwise a playing film
  // pauses on its frame and a stopped or paused one plays.
  void Click(DiagramModel& m, int index);
  // A press in edit mode: a playing film stops with its frame as the face.
  void EditPress(DiagramModel& m, int index);
  // The player's own Play button.
  void ControlsPlay(DiagramModel& m) { PlayMovie(m, current_); }
  // The film reached its end: stopped, and played again with AutoRepeat.
  void Ended(DiagramModel& m);
  // The player could not open or play the held film.
  void Failed(const std::string& reason);
  // The mode switch: edit mode hides the player's buttons (and pauses a
  // playing film), run mode shows them when the current button asks.
  void ModeSwitched(DiagramModel& m, bool toEdit);
  // Whether the current button shows the player's buttons.
  bool ShowsButtons(const DiagramModel& m) const;
  // Button `index` leaves ButtonList: a film it holds is closed first and
  // later buttons move down.
  void Removed(int index);
  // The Diagram was cleared.
  void Reset();

 private:
  DiagramButtonRec* Button(DiagramModel& m, int index) const;
  bool Usable(bool tell) const;
  MoviePlayer* player_ = nullptr;
  int current_ = -1;
  std::string loaded_;    // the file the player holds for current_
  bool announce_ = false;  // a failure is told (the user asked to play)
};
MovieButtons& Movies();

// What the properties dialog gives back to a movie button: the film, its
// options and frame size; a sound file (no frame size) shows the movie face.
void TakeMovieFields(DiagramButtonRec& b, const ButtonDialogFields& f);

// The movie tool ("Play audio-visual file"): the properties dialog with a
// new button's defaults (sound on, aspect locked, at 25, 25, size from the
// film); on OK the button is made, its first frame shown and the document
// marked changed. Answers the new button's index, -1 for Cancel.
int MovieButtonTool(DiagramModel& m, int windowNo, DiagramButtonDialogs& dialogs);

}  // namespace zor
