#include "tests/screens/client_process.h"
#include "tests/screens/server_process.h"
#include "tests/support/print_qstring.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

TEST(Diagnostics, TellWhatHappenedWithoutPasswordsAndWaybills)
{
    const QString bill = QStringLiteral("D02000071127");
    ServerProcess server;
    QStringList login = ServerProcess::clientOptions({ &server });
    ClientProcess client(login);
    client.obey(QStringLiteral("open"), { { QStringLiteral("screen"), QStringLiteral("frm_GuestSignQuery111") } });
    client.obey(QStringLiteral("set"),
        { { QStringLiteral("control"), QStringLiteral("Memo1") },
            { QStringLiteral("lines"), QJsonArray { bill, QStringLiteral("779988776655") } } });
    client.obey(QStringLiteral("query"));
    client.obey(QStringLiteral("open"), { { QStringLiteral("screen"), QStringLiteral("frm_ManCome111") } });
    client.set(QStringLiteral("DBDateTimeEditEh1"), QStringLiteral("2026-01-01 00:00:00"));
    client.obey(QStringLiteral("query"));
    server.kill();
    client.set(QStringLiteral("DBDateTimeEditEh1"), QStringLiteral("2026-03-15 00:00:00"));
    EXPECT_FALSE(client.ask({ { QStringLiteral("do"), QStringLiteral("query") } })[u"ok"].toBool(true));
    EXPECT_EQ(client.quit(), 0);

    const QString name = client.settingsDirectory() + u"/诊断.txt";
    const QStringList diagnosing { QStringLiteral("--diagnose"), name, QStringLiteral("--settings"), client.settingsDirectory(),
        QStringLiteral("--database"), QStringLiteral("postgresql://reader:TOPSECRET@db.example/parcels") };
    ASSERT_EQ(QProcess::execute(QStringLiteral(KELVARA_BIN "/kelvara-client"), diagnosing), 0);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    for (const char16_t *told :
        { u"版本 ", u"postgresql://…@db.example", u" 毫秒，1 行：select", u"TAB_SCAN_COME", u"提示 ", u"错误 ", u"没有结果" })
        EXPECT_TRUE(text.contains(QString::fromUtf16(told), Qt::CaseInsensitive)) << QString::fromUtf16(told).toStdString() << '\n'
                                                                                  << text.toStdString();
    for (const QString &secret :
        { bill, QStringLiteral("779988776655"), QStringLiteral("TOPSECRET"), QStringLiteral("演示密码"), QStringLiteral("Bearer") })
        EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
}

} // namespace
