// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef BROWSERPANEL_H
#define BROWSERPANEL_H

#include <QString>
#include <QWidget>

#include <memory>

class BrowserEngine;

// The embedded browser of the main window: a thin host that turns each address it is given into
// one navigation of its engine and keeps the engine's view over its whole client area.
class BrowserPanel : public QWidget
{
    Q_OBJECT

public:
    // Text size levels; Medium is the engine's normal size.
    enum FontSize { Smallest = 0, Smaller = 1, Medium = 2, Larger = 3, Largest = 4 };

    explicit BrowserPanel(QWidget *parent = nullptr);
    ~BrowserPanel() override;

    // Settings taken by create(); after that only setUrl() has an effect on the engine.
    void setFontSize(int level) { m_fontSize = level; }
    void setOffline(bool offline) { m_offline = offline; }
    void setSilent(bool silent) { m_silent = silent; }

    // Puts the engine's view in, hands it the settings and starts loading url() if there is one.
    // On failure the engine is gone and the panel must not be used.
    bool create(std::unique_ptr<BrowserEngine> engine);
    bool isCreated() const { return m_engine != nullptr; }

    // The address operation: keeps a copy and navigates every time, the same address included.
    void setUrl(const QString &address);
    QString url() const { return m_url; }

    // Change one dimension, keeping the position and the other dimension.
    void setWidth(int width);
    void setHeight(int height);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // A hidden panel gets its resize event only when shown; the view must fit at once.
    void fitView();

    std::unique_ptr<BrowserEngine> m_engine;
    QString m_url;
    int m_fontSize = Medium;
    bool m_offline = false;
    bool m_silent = false;
};

#endif // BROWSERPANEL_H
