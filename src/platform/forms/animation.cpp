/*
 * Plays the GIF lying beside a named clip inside a label. Open loads the movie and shows its first
 * frame, Play and Stop start, resume or hold it, and Close takes it off the label before deleting
 * it. While movie_ is null, Play, Stop and Close do nothing.
 */
#include "platform/forms/animation.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMovie>

#include "platform/forms/qt_convert.h"

namespace twr::forms {

Animation::Animation(Form& form, std::string name, int index, QWidget* container)
    : Control(form, std::move(name), index, "Animation") {
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    Attach(label, container);
}

Animation::~Animation() {
    // The movie goes first, while the label showing it still exists.
    Close();
    DestroyWidget();
}

bool Animation::Open(const std::string& path) {
    Close();
    const QFileInfo clip(ToQ(path));
    // Only the last suffix is cut: "a.b.avi" gives "a.b.gif".
    const QString gif = clip.dir().filePath(clip.completeBaseName() + ".gif");
    if (!QFileInfo::exists(gif)) return false;
    auto* label = static_cast<QLabel*>(Widget());
    movie_ = new QMovie(gif, QByteArray(), label);
    if (!movie_->isValid()) {
        delete movie_;
        movie_ = nullptr;
        return false;
    }
    label->setMovie(movie_);
    movie_->jumpToFrame(0);
    return true;
}

void Animation::Play() {
    if (movie_) {
        movie_->setPaused(false);
        // A paused movie is already running again here.
        if (movie_->state() == QMovie::NotRunning) movie_->start();
    }
}

void Animation::Stop() {
    if (movie_ && movie_->state() == QMovie::Running) movie_->setPaused(true);
}

void Animation::Close() {
    if (!movie_) return;
    movie_->stop();
    if (auto* label = static_cast<QLabel*>(Widget())) label->setMovie(nullptr);
    delete movie_;
    movie_ = nullptr;
}

bool Animation::Playing() const { return movie_ && movie_->state() == QMovie::Running; }

}  // namespace twr::forms
