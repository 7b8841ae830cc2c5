// The Diagram's media player on the screen: a QMediaPlayer whose picture
// shows in a QVideoWidget laid over the movie button, sound through a
// QAudioOutput muted unless the button asks for sound, the first frame of a
// film read by a second player into a QVideoSink and kept as the button's
// face, and a small bar of Play, Pause, Stop, Step and Back buttons under the
// button when it shows the player's buttons. The rules (which button, when
// to play, pause or repeat) are diagram/movies.h; this only carries them out.
//
// How to use it (the program's start-up):
//   InstallQtMoviePlayer();
#pragma once
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoWidget>
#include <QWidget>
#include <deque>
#include <map>
#include <set>
#include <string>

#include "diagram/movies.h"

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

namespace zor {

class TDiagramForm;

class QtMoviePlayer : public QObject, public MoviePlayer {
  Q_OBJECT
 public:
  QtMoviePlayer();
  ~QtMoviePlayer() override;

  bool Available() const override;
  void Load(int index, const std::string& path) override;
  void Close() override;
  void Play(bool withSound) override;
  void Pause() override;
  void Stop() override;
  bool Playing() const override;
  void ShowFirstFrame() override;
  void TakeFace() override;
  void ShowControls(bool shown, int left, int top) override;
  int ControlsWidth() const override;

  // The face taken for a film (a null image: none yet).
  QImage Face(const std::string& path) const;
  // Reads the first frame of a film as its face, without loading it into
  // the player (a document read shows every movie button's face). Films
  // are read one after another; each is asked for once.
  void RequestFace(const std::string& path);
  QVideoWidget* Video() const { return video_; }
  QWidget* Controls() const { return controls_; }
  QMediaPlayer* MediaPlayer() const { return player_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Make() const;
  TDiagramForm* Form() const;
  void PlaceVideo();
  void SetFace(const QImage& image);
  void Repaint() const;
  void GrabNext();

  mutable QMediaPlayer* player_ = nullptr;
  mutable QAudioOutput* audio_ = nullptr;
  void NewGrabber();
  QMediaPlayer* grabber_ = nullptr;  // reads first frames
  QVideoSink* grabSink_ = nullptr;
  QPointer<QVideoWidget> video_;
  QPointer<QWidget> controls_;
  std::string path_, grabbing_;
  std::deque<std::string> pending_;
  std::set<std::string> asked_;
  std::map<std::string, QImage> faces_;
};

// The program's player, made and installed on first call.
QtMoviePlayer* InstallQtMoviePlayer();
// The face of a movie button's film, a null image when none was taken (it
// is then asked for, when a player is installed).
QImage DiagramMovieFace(const std::string& path);

}  // namespace zor
