// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef ENGINECOMPOSITION_H
#define ENGINECOMPOSITION_H

#include <QtCore/qglobal.h>

QT_BEGIN_NAMESPACE
class QByteArray;
QT_END_NAMESPACE

// How Qt puts the engine's view into the window.
enum class EngineComposition {
    OpenGL, // the graphics card does it
    Software, // Qt Quick's software renderer, with the engine compositing on the processor
    Unchanged, // what the user, the platform or Qt chose
};

// After QApplication, before the first engine view. With OpenGL drawn by the processor
// (llvmpipe, softpipe, swrast), Qt would redraw the whole window through it on every change of
// the page or the menus, at many times what the change costs; Qt Quick's software renderer
// repaints only what changed. A graphics card keeps OpenGL, and a QT_QUICK_BACKEND or
// QSG_RHI_BACKEND the user has set is left alone.
EngineComposition chooseEngineComposition();

// Whether an OpenGL renderer string (GL_RENDERER) names a renderer that draws on the processor.
bool isSoftwareGLRenderer(const QByteArray &renderer);

#endif // ENGINECOMPOSITION_H
