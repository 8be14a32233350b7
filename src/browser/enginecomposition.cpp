// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "enginecomposition.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

namespace {

Q_LOGGING_CATEGORY(compositionLog, "marovine.composition", QtWarningMsg)

// The renderer string of the context the engine shares with Qt. Qt WebEngine has it made when
// QApplication starts, so the driver is loaded already and reading the string costs well under
// a millisecond. Empty when there is no OpenGL at all.
QByteArray sharedContextRenderer()
{
    QOpenGLContext *shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(shared->format());
    surface.create();
    if (!surface.isValid() || !shared->makeCurrent(&surface))
        return {};
    const auto *text = reinterpret_cast<const char *>(shared->functions()->glGetString(GL_RENDERER));
    const QByteArray renderer(text ? text : "");
    shared->doneCurrent();
    return renderer;
}

} // namespace

bool isSoftwareGLRenderer(const QByteArray &renderer)
{
    // Mesa's renderers that run on the processor; swrast calls itself "Software Rasterizer".
    const QByteArray name = renderer.toLower();
    for (const char *software : { "llvmpipe", "softpipe", "swrast", "software rasterizer" }) {
        if (name.contains(software))
            return true;
    }
    return false;
}

EngineComposition chooseEngineComposition()
{
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")
        || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND")) {
        qCInfo(compositionLog, "as the environment says");
        return EngineComposition::Unchanged;
    }
    // Qt WebEngine asks Qt Quick for OpenGL; where it did not get it (Direct3D, Vulkan or Metal
    // on other systems), the OpenGL renderer says nothing about the one in use.
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL) {
        qCInfo(compositionLog, "not OpenGL: left as it is");
        return EngineComposition::Unchanged;
    }
    const QByteArray renderer = sharedContextRenderer();
    // Without an OpenGL context Qt Quick could not draw the view through OpenGL at all.
    if (renderer.isEmpty() || isSoftwareGLRenderer(renderer)) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        qCInfo(compositionLog, "software, OpenGL renderer \"%s\"", renderer.constData());
        return EngineComposition::Software;
    }
    qCInfo(compositionLog, "OpenGL, renderer \"%s\"", renderer.constData());
    return EngineComposition::OpenGL;
}
