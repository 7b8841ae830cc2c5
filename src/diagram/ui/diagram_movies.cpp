#include "diagram/ui/diagram_movies.h"

#include <QAudioOutput>
#include <QEvent>
#include <QHBoxLayout>
#include <QMediaPlayer>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVideoSink>
#include <QVideoWidget>
#include <algorithm>

#include "core/paths.h"
#include "diagram/diagram_model.h"
#include "diagram/ui/diagram_buttons.h"
#include "diagram/ui/diagram_form.h"

namespace zor {
namespace {

// The program's player: made once, lives as long as the program.
QtMoviePlayer* g_player = nullptr;

QUrl FilmUrl(const std::string& path) {
  std::string found = path;
  if (const std::optional<std::string> located = LocateFile(path)) found = *located;
  return QUrl::fromLocalFile(QString::fromStdString(found));
}

// A frame as a picture: the library's conversion, or a copy of the plain
// pixels when it gives none.
QImage FrameImage(QVideoFrame frame) {
  QImage image = frame.toImage();
  if (!image.isNull()) return image;
  const QImage::Format f = QVideoFrameFormat::imageFormatFromPixelFormat(frame.pixelFormat());
  if (f == QImage::Format_Invalid || !frame.map(QVideoFrame::ReadOnly)) return image;
  image = QImage(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0), f).copy();
  frame.unmap();
  return image;
}

// A step of the player's Step and Back buttons: one frame of a 25 frames per
// second film.
constexpr qint64 kStepMs = 40;

}  // namespace

QtMoviePlayer::QtMoviePlayer() = default;

QtMoviePlayer::~QtMoviePlayer() {
  if (Movies().Player() == this) Movies().Install(nullptr);
  if (g_player == this) g_player = nullptr;
  delete video_.data();
  delete controls_.data();
}

void QtMoviePlayer::Make() const {
  if (player_ != nullptr) return;
  // The FFmpeg backend reads the common films by itself; the GStreamer one
  // depends on plugins a system may lack. Chosen before the first player.
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  auto* self = const_cast<QtMoviePlayer*>(this);
  player_ = new QMediaPlayer(self);
  audio_ = new QAudioOutput(self);
  player_->setAudioOutput(audio_);
  connect(player_, &QMediaPlayer::mediaStatusChanged, self, [](QMediaPlayer::MediaStatus s) {
    if (s == QMediaPlayer::EndOfMedia) {
      // After the player's own handling of the end.
      QTimer::singleShot(0, [] { Movies().Ended(TheDiagram()); });
    } else if (s == QMediaPlayer::InvalidMedia) {
      Movies().Failed("The file's format is not supported.");
    }
  });
  connect(player_, &QMediaPlayer::errorOccurred, self, [](QMediaPlayer::Error error, const QString& text) {
    if (error != QMediaPlayer::NoError) Movies().Failed(text.toStdString());
  });
}

// A new reader for each first frame: a frame still on its way from the film
// read before must not become this film's face, so the old reader is cut
// off and let go.
void QtMoviePlayer::NewGrabber() {
  auto* self = this;
  if (grabber_ != nullptr) {
    QObject::disconnect(grabber_, nullptr, this, nullptr);
    QObject::disconnect(grabSink_, nullptr, this, nullptr);
    grabber_->stop();
    grabber_->deleteLater();
    grabSink_->deleteLater();
  }
  self->grabber_ = new QMediaPlayer(self);
  self->grabSink_ = new QVideoSink(self);
  grabber_->setVideoOutput(grabSink_);
  connect(grabSink_, &QVideoSink::videoFrameChanged, self, [self](const QVideoFrame& frame) {
    if (self->grabbing_.empty() || !frame.isValid()) return;
    const std::string path = self->grabbing_;
    self->grabbing_.clear();
    self->grabber_->stop();
    self->faces_[path] = FrameImage(frame);
    self->Repaint();
    QTimer::singleShot(0, self, [self] { self->GrabNext(); });
  });
  // A film without a picture (or unreadable) gives no face: the next one.
  connect(grabber_, &QMediaPlayer::mediaStatusChanged, self, [self](QMediaPlayer::MediaStatus s) {
    if (s != QMediaPlayer::EndOfMedia && s != QMediaPlayer::InvalidMedia) return;
    self->grabbing_.clear();
    QTimer::singleShot(0, self, [self] { self->GrabNext(); });
  });
  connect(grabber_, &QMediaPlayer::errorOccurred, self, [self](QMediaPlayer::Error error, const QString&) {
    if (error == QMediaPlayer::NoError) return;
    self->grabbing_.clear();
    QTimer::singleShot(0, self, [self] { self->GrabNext(); });
  });
}

bool QtMoviePlayer::Available() const {
  Make();
  return player_->isAvailable();
}

TDiagramForm* QtMoviePlayer::Form() const {
  const DiagramModel& m = TheDiagram();
  const int i = Movies().Current();
  if (i < 0 || i >= static_cast<int>(m.ButtonList.size())) return nullptr;
  const int windowNo = m.ButtonList[static_cast<size_t>(i)].WindowNo;
  if (windowNo == 0) return MainDiagramForm();
  return HotAreaForm(windowNo);
}

void QtMoviePlayer::Repaint() const {
  if (TDiagramForm* f = Form()) {
    if (DiagramPushButton* b = DiagramButtonWidget(f, Movies().Current())) b->update();
  }
}

void QtMoviePlayer::PlaceVideo() {
  TDiagramForm* form = Form();
  if (form == nullptr) return;
  if (video_.isNull()) {
    video_ = new QVideoWidget(form);
    video_->setObjectName("DiagramMoviePicture");
    player_->setVideoOutput(video_.data());
    // The picture may be drawn by a child of the widget: presses on any of
    // them are the button's.
    video_->installEventFilter(this);
    for (QWidget* w : video_->findChildren<QWidget*>()) w->installEventFilter(this);
  } else if (video_->parentWidget() != form) {
    video_->setParent(form);
  }
  if (DiagramPushButton* b = DiagramButtonWidget(form, Movies().Current())) video_->setGeometry(b->geometry());
  video_->raise();
}

void QtMoviePlayer::Load(int, const std::string& path) {
  Make();
  path_ = path;
  player_->stop();
  player_->setSource(FilmUrl(path));
  if (!video_.isNull()) video_->hide();
}

void QtMoviePlayer::Close() {
  if (player_ == nullptr) return;
  player_->stop();
  player_->setSource(QUrl());
  path_.clear();
  if (!video_.isNull()) video_->hide();
  if (!controls_.isNull()) controls_->hide();
}

void QtMoviePlayer::Play(bool withSound) {
  Make();
  audio_->setMuted(!withSound);
  PlaceVideo();
  if (!video_.isNull()) video_->show();
  player_->play();
}

void QtMoviePlayer::Pause() {
  if (player_ != nullptr) player_->pause();
}

void QtMoviePlayer::Stop() {
  if (player_ == nullptr) return;
  player_->stop();
  player_->setPosition(0);
  if (!video_.isNull()) video_->hide();
  Repaint();
}

bool QtMoviePlayer::Playing() const {
  return player_ != nullptr && player_->playbackState() == QMediaPlayer::PlayingState;
}

void QtMoviePlayer::ShowFirstFrame() {
  Make();
  if (path_.empty()) return;
  // A second player without sound reads the first frame into a sink; the
  // face follows when it arrives. The held film goes first.
  asked_.insert(path_);
  if (!grabbing_.empty() && grabbing_ != path_) pending_.push_back(grabbing_);
  pending_.push_front(path_);
  grabbing_.clear();
  GrabNext();
}

void QtMoviePlayer::RequestFace(const std::string& path) {
  if (path.empty() || !asked_.insert(path).second) return;
  pending_.push_back(path);
  if (grabbing_.empty()) QTimer::singleShot(0, this, [this] { GrabNext(); });
}

void QtMoviePlayer::GrabNext() {
  if (!grabbing_.empty() || pending_.empty() || !Available()) return;
  grabbing_ = pending_.front();
  pending_.pop_front();
  NewGrabber();
  grabber_->setSource(FilmUrl(grabbing_));
  grabber_->play();
}

void QtMoviePlayer::TakeFace() {
  if (video_.isNull() || path_.empty()) return;
  const QVideoFrame frame = video_->videoSink()->videoFrame();
  if (frame.isValid()) SetFace(FrameImage(frame));
}

void QtMoviePlayer::SetFace(const QImage& image) {
  faces_[path_] = image;
  Repaint();
}

QImage QtMoviePlayer::Face(const std::string& path) const {
  const auto it = faces_.find(path);
  return it == faces_.end() ? QImage() : it->second;
}

int QtMoviePlayer::ControlsWidth() const { return controls_.isNull() ? 150 : controls_->width(); }

void QtMoviePlayer::ShowControls(bool shown, int left, int top) {
  TDiagramForm* form = Form();
  if (!shown || form == nullptr) {
    if (!controls_.isNull()) controls_->hide();
    return;
  }
  if (controls_.isNull()) {
    controls_ = new QWidget(form);
    controls_->setObjectName("DiagramMovieControls");
    controls_->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(controls_);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(1);
    auto add = [this, row](const char* text, auto action) {
      auto* b = new QToolButton(controls_);
      b->setText(text);
      b->setFocusPolicy(Qt::NoFocus);
      row->addWidget(b);
      connect(b, &QToolButton::clicked, this, action);
    };
    add("Play", [] { Movies().ControlsPlay(TheDiagram()); });
    add("Pause", [this] {
      Pause();
      TakeFace();
    });
    add("Stop", [this] { Stop(); });
    add("Step", [this] {
      Pause();
      player_->setPosition(player_->position() + kStepMs);
    });
    add("Back", [this] {
      Pause();
      player_->setPosition(std::max<qint64>(0, player_->position() - kStepMs));
    });
    controls_->adjustSize();
  } else if (controls_->parentWidget() != form) {
    controls_->setParent(form);
  }
  const QPoint scroll = form->ScrollOffset();
  controls_->move(left - scroll.x(), top - scroll.y());
  controls_->show();
  controls_->raise();
}

bool QtMoviePlayer::eventFilter(QObject* watched, QEvent* e) {
  auto* w = qobject_cast<QWidget*>(watched);
  const bool picture = w != nullptr && !video_.isNull() && (w == video_.data() || video_->isAncestorOf(w));
  if (picture && e->type() == QEvent::MouseButtonPress) {
    // The picture covers the button: its presses are the button's.
    DiagramModel& m = TheDiagram();
    const int i = Movies().Current();
    // The mode of the window the button lies in, as the button itself asks.
    const bool edit = i >= 0 && static_cast<size_t>(i) < m.ButtonList.size()
                          ? DiagramWindowInEditMode(m.ButtonList[static_cast<size_t>(i)].WindowNo)
                          : DiagramToolBarsShown();
    if (edit) Movies().EditPress(m, i);
    else QTimer::singleShot(0, [i] { Movies().Click(TheDiagram(), i); });
    return true;
  }
  return QObject::eventFilter(watched, e);
}

QtMoviePlayer* InstallQtMoviePlayer() {
  if (g_player == nullptr) g_player = new QtMoviePlayer();
  if (Movies().Player() != g_player) Movies().Install(g_player);
  return g_player;
}

QImage DiagramMovieFace(const std::string& path) {
  if (g_player == nullptr || Movies().Player() != g_player) return QImage();
  QImage face = g_player->Face(path);
  if (face.isNull()) g_player->RequestFace(path);
  return face;
}

}  // namespace zor
