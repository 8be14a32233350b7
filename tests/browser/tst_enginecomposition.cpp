// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "browser/enginecomposition.h"
#include "testmain.h"

#include <QTest>

class TestEngineComposition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void softwareRenderers_data();
    void softwareRenderers();
};

void TestEngineComposition::softwareRenderers_data()
{
    // Renderer strings as the drivers report them.
    QTest::addColumn<QByteArray>("renderer");
    QTest::addColumn<bool>("software");
    QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
    QTest::newRow("llvmpipe, Mesa 25") << QByteArray("llvmpipe (LLVM 19.1.7, 256 bits)") << true;
    QTest::newRow("softpipe") << QByteArray("softpipe") << true;
    QTest::newRow("swrast") << QByteArray("Software Rasterizer") << true;
    QTest::newRow("Intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
    QTest::newRow("AMD") << QByteArray("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)")
                         << false;
    QTest::newRow("NVIDIA") << QByteArray("NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2") << false;
    QTest::newRow("virtual machine's") << QByteArray("virgl (Intel(R) Iris(R) Xe Graphics)")
                                        << false;
}

void TestEngineComposition::softwareRenderers()
{
    QFETCH(QByteArray, renderer);
    QFETCH(bool, software);
    QCOMPARE(isSoftwareGLRenderer(renderer), software);
}

MAROVINE_TEST_MAIN(TestEngineComposition)
#include "tst_enginecomposition.moc"
