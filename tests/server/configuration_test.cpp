#include "server/configuration_check.h"
#include "server/options.h"
#include "tests/server/test_server.h"

#include <gmock/gmock.h>

#include <fstream>

namespace server::test {

using testing::AllOf;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

constexpr auto complete = R"(# 注释
listen = 127.0.0.1:9000
certificate = server.crt
private_key = server.key
users = /etc/kelvara/users
token_key_file = token.key
token_hours = 8

[database main]
url = sqlite:parcels.db
tables = TAB_BILL, TAB_SCAN_COME
rows = 5
rows TAB_BILL = send_site = :site or remark = 'a:b'
hide TAB_BILL.REMARK, TAB_SCAN_COME.REMARK
[database archive]
url = sqlite:archive.db
)";

class ConfigurationTest : public testing::Test {
protected:
    void SetUp() override { std::ofstream(m_folder / "token.key") << std::string(40, 'x') << '\n'; }
    Configuration parse(const std::string &text) const
    {
        std::ofstream(m_folder / "server.conf") << text;
        return readConfiguration(m_folder / "server.conf");
    }
    std::string errorOf(const std::string &text) const
    {
        try {
            parse(text);
            return "no error";
        } catch (const ConfigurationError &error) {
            return error.what();
        }
    }

    TemporaryFolder m_folder;
};

} // namespace

TEST_F(ConfigurationTest, IsReadFromKeysAndSections)
{
    const Configuration read = parse(complete);
    EXPECT_EQ(read.address, "127.0.0.1");
    EXPECT_EQ(read.port, 9000);
    EXPECT_EQ(read.certificate, m_folder / "server.crt") << "paths are taken from the file's folder";
    EXPECT_EQ(read.users, "/etc/kelvara/users");
    EXPECT_EQ(read.tokenKey, std::string(40, 'x'));
    EXPECT_EQ(read.tokenLife, std::chrono::hours(8));
    ASSERT_EQ(read.databases.size(), 2u);
    EXPECT_THAT(read.databases[0].tables, testing::ElementsAre("TAB_BILL", "TAB_SCAN_COME"));
    EXPECT_EQ(read.databases[0].rows, 5);
    EXPECT_EQ(read.databases[1].name, "archive");
    ASSERT_EQ(read.databases[0].rules.size(), 3u);
    EXPECT_EQ(read.databases[0].rules[0].condition, "send_site = :site or remark = 'a:b'");
    EXPECT_THAT(read.databases[0].rules[2].hidden, testing::ElementsAre("REMARK"));
    EXPECT_THAT(read.databases[0].rules[2].place, HasSubstr("server.conf 第 14 行"));
}

TEST_F(ConfigurationTest, ErrorsNameLineAndKey)
{
    const std::pair<std::string, std::string> cases[] = {
        { "idle_seconds = soon", "键“idle_seconds”的值“soon”不能用，应是从 1 到 86400 的整数" },
        { "idle_seconds = 0", "应是从 1 到 86400 的整数" },
        { "idle_seconds =", "键“idle_seconds”没有值" },
        { "connections = 1\nconnections = 2", "第 2 行：键“connections”写了两次" },
        { "colour = red", "键“colour”不存在" },
        { "url = sqlite:x", "键“url”不存在" },
        { "listen = 8866", "“地址:端口”" },
        { "listen = 0.0.0.0:99999", "从 0 到 65535 的整数" },
        { "nonsense", "不是“键 = 值”" },
        { "smallest_client = new", "键“smallest_client”的值“new”不能用，应是版本号" },
        { "client_setting plugins = /x", "客户端的设置“plugins”不能下发，可以下发的是 compress、" },
        { "client_setting theme", "“client_setting 键 = 值”" },
        { "client_setting theme = dark\nclient_setting theme = light", "第 2 行：客户端的设置“theme”写了两次" },
        { "[databas x]", "小节“[databas x]”无法识别" },
        { "[database ]", "无法识别" },
        { "[database main]\nurl = sqlite:x\n[database main]", "第 3 行：数据库“main”已经写过一次" },
        { "[database one]\n[database two]", "第 2 行：数据库“one”缺少键“url”" },
        { "[database one]\nlisten = 1.1.1.1:1", "第 2 行：键“listen”不属于数据库小节" },
        { "rows TAB_BILL = send_site in (:sites)", "第 1 行：“rows”要写在数据库小节中" },
        { "[database one]\nrows TAB_BILL", "第 2 行：行规则应写作“rows 表 = 条件”" },
        { "[database one]\nrows TAB_BILL =", "行规则应写作" },
        { "[database one]\nrows TAB_BILL = send_site = :user", "第 2 行：rows TAB_BILL 的条件第 1 行第 13 列的“:user”无法识别" },
        { "[database one]\nrows TAB_BILL = send_site = :site -- or all", "不能写注释" },
        { "[database one]\nrows TAB_BILL = send_site = ':site", "单引号没有配对" },
        { "[database one]\nhide ACCEPT_MAN_PHONE", "“ACCEPT_MAN_PHONE”不是“表.列”" },
        { "[database one]\nhide", "第 2 行：hide 后面没有列" },
    };
    for (const auto &[text, message] : cases)
        EXPECT_THAT(errorOf(text), AllOf(StartsWith("配置文件 "), HasSubstr("server.conf 第 "), HasSubstr(message)));
    EXPECT_THAT(errorOf("listen = 1.1.1.1:1\n"), HasSubstr("没有数据库"));
    EXPECT_THAT(errorOf("[database main]\nurl = sqlite:x\n"), HasSubstr("缺少键“certificate”"));
    std::ofstream(m_folder / "token.key") << "short";
    EXPECT_THAT(errorOf(complete), HasSubstr("至少要 32 个字节"));
    std::filesystem::remove(m_folder / "token.key");
    EXPECT_THAT(errorOf(complete), HasSubstr("无法读取令牌密钥文件"));
}

/// The file that is installed explains every key; with its comment signs taken off, it must be right.
TEST_F(ConfigurationTest, TheInstalledFileIsRight)
{
    std::ofstream(m_folder / "token.key") << std::string(40, 'x');
    std::string text = engine::test::fileText("server/kelvara-server.conf");
    EXPECT_THAT(errorOf(text), HasSubstr("/etc/kelvara/token.key")) << "only the key is missing here";
    text.resize(text.find("#[accounts]")); // those of a table are in place of a file's
    for (std::size_t at = 0; (at = text.find("\n#", at)) != std::string::npos; ++at) {
        if (text[at + 2] >= 'a' && text[at + 2] <= 'z')
            text.erase(at + 1, 1);
    }
    const std::size_t path = text.find("/etc/kelvara/token.key");
    text.replace(path, std::string("/etc/kelvara/").size(), "");
    const Configuration read = parse(text);
    EXPECT_EQ(read.clients.settings.at("text_size"), "115");
    const Configuration standard;
    EXPECT_EQ(read.tokenLife, standard.tokenLife);
    EXPECT_EQ(read.idleTime, standard.idleTime);
    EXPECT_EQ(read.headerBytes, standard.headerBytes);
    EXPECT_EQ(read.connections, standard.connections);
    EXPECT_EQ(read.loginQueue, standard.loginQueue);
    EXPECT_EQ(read.strangerTime, standard.strangerTime);
    EXPECT_EQ(read.drainTime, standard.drainTime);
    EXPECT_EQ(read.stopTime, standard.stopTime);
    ASSERT_FALSE(read.databases.empty());
    const DatabaseConfiguration database;
    EXPECT_EQ(read.databases[0].workers, database.workers);
    EXPECT_EQ(read.databases[0].statementMemory, database.statementMemory);
    EXPECT_EQ(read.databases[0].sendBuffer, database.sendBuffer);
    EXPECT_EQ(read.databases[0].resultBytes, database.resultBytes);
}

TEST_F(ConfigurationTest, FilesAreCheckedBeforeAnythingStarts)
{
    const TestServer server;
    Configuration good = server.configuration();
    EXPECT_NO_THROW(checkFiles(good));
    Configuration swapped = good;
    swapped.privateKey = good.certificate;
    EXPECT_THROW(checkFiles(swapped), std::runtime_error);
    Configuration open = good;
    open.tokenKeyFile = m_folder / "token.key";
    namespace fs = std::filesystem;
    fs::permissions(open.tokenKeyFile, fs::perms::others_read, fs::perm_options::add);
    EXPECT_THROW(checkSecrets(open), std::runtime_error) << "everybody could make tokens";
    fs::permissions(open.tokenKeyFile, fs::perms::owner_read);
    EXPECT_NO_THROW(checkSecrets(open));
    Configuration folderless = good;
    folderless.auditLog = m_folder / "none/audit.log";
    EXPECT_THROW(checkFiles(folderless), std::runtime_error);
    good.port = server.port();
    EXPECT_THROW(Server { good }, std::runtime_error) << "the port is taken";
}

TEST_F(ConfigurationTest, APasswordInAnAddressStandsInNoMessage)
{
    for (const std::string line :
        { "url = postgres:/reader:TOPSECRET@10.0.0.5/parcels", "postgresql://reader:TOPSECRET@10.0.0.5/p?sslmode=require",
            "url = postgresql://a/b\nurl = postgresql://reader:TOPSECRET@10.0.0.5/parcels" })
        EXPECT_THAT(errorOf("[database main]\n" + line), AllOf(HasSubstr("行："), testing::Not(HasSubstr("TOPSECRET"))));
    for (const std::string url :
        { "postgresql://reader:TOPSECRET@127.0.0.1:1/parcels", "postgresql://reader:TOP%SECRET@127.0.0.1:1/parcels" }) {
        Configuration configuration;
        configuration.databases.push_back({ "main", url });
        try {
            checkDatabases(configuration);
            FAIL() << "nobody listens there";
        } catch (const std::runtime_error &error) {
            EXPECT_THAT(error.what(), AllOf(HasSubstr("数据库“main”"), testing::Not(HasSubstr("SECRET"))));
        }
    }
}

/// Only the tables can tell that a rule is wrong.
TEST_F(ConfigurationTest, TheCheckNamesTheLineOfARuleThatDoesNotFit)
{
    const auto faultOf = [this](const std::string &line) {
        const std::string database = "\n[database main]\nurl = " + numbersDatabase().url() + "\n" + line + "\n";
        try {
            checkDatabases(parse("certificate = c\nprivate_key = k\nusers = u\ntoken_key_file = token.key" + database));
            return std::string("no fault");
        } catch (const std::runtime_error &error) {
            return std::string(error.what());
        }
    };
    EXPECT_EQ(faultOf("rows NUMBERS = n = 1 and text <> :employee"), "no fault");
    EXPECT_THAT(faultOf("rows NUMBERS = site in (:sites)"),
        AllOf(HasSubstr("数据库“main”"), HasSubstr("server.conf 第 7 行"), HasSubstr("没有“site”这一列")));
    EXPECT_THAT(faultOf("hide NUMBERS.phone"), AllOf(HasSubstr("server.conf 第 7 行"), HasSubstr("没有“phone”这一列")));
}

TEST(Options, AreReadOrRefused)
{
    const auto read = [](std::vector<std::string> arguments) { return readOptions(arguments); };
    const Options user = read({ "user", "add", "李明", "--users", "u", "--password-stdin" });
    EXPECT_EQ(user.userName, "李明");
    EXPECT_TRUE(user.passwordFromInput);
    EXPECT_EQ(read({ "--config", "c", "--check-config" }).mode, Options::Mode::CheckConfig);
    EXPECT_EQ(read({ "--demo", "--port=0" }).port, 0);
    EXPECT_EQ(read({ "user", "--help" }).mode, Options::Mode::Help);
    const std::vector<std::vector<std::string>> wrong { {}, { "--config" }, { "--check-config" }, { "--demo", "--port", "70000" },
        { "user" }, { "user", "add", "--users", "u" }, { "user", "add", "x" }, { "user", "list", "x", "--users", "u" }, { "--nothing" } };
    for (const auto &arguments : wrong)
        EXPECT_THROW(readOptions(arguments), std::invalid_argument);
}

} // namespace server::test
