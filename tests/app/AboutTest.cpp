// The About box, reached as an operator reaches it: the context menu of the
// advertisement panel's areas.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

#include "AppTestSupport.h"
#include "UFrAdvert.h"
#include "Version.h"

namespace {

class AboutTest : public WindowFixture {};

TEST_F(AboutTest, EveryAdvertAreaOffersCopyingAndTheAboutBoxWithTheVersion) {
    TFrPelmarinAdv* advert = window->FrPelmarinAdv1;
    window->show();
    for (QTextEdit* area : {advert->MemoTitle, advert->MemoDetail, advert->MemoAdd}) {
        SCOPED_TRACE(area->toPlainText().toStdString());
        emit area->customContextMenuRequested(QPoint(5, 5));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> actions = menu->actions();
        // The area's own entries stay: the contact text can still be copied.
        EXPECT_TRUE(std::any_of(actions.begin(), actions.end(),
                                [](QAction* a) { return a->text().contains("Copy"); }));
        QAction* about = actions.back();
        EXPECT_EQ(about->text(), "About Quorvane");

        int shown = 0;
        QString title;
        QString text;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++shown;
                title = box->windowTitle();
                text = box->text();
                box->accept();
            }
        });
        menu->close();
        about->trigger();
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(title, "About Quorvane");
        EXPECT_TRUE(text.startsWith(QStringLiteral("Quorvane %1\n").arg(kQuorvaneVersion)))
            << text.toStdString();
    }
}

}  // namespace
