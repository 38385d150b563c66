#include "intro/hand_off.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/error_matchers.h"
#include "support/temporary_directory.h"

namespace {

// A game program that records its argv[0], its arguments (one per line) and its environment. As
// a "#!" script it sees as $0 the path exec was given, not argv[0]; RECORDING_GAME, compiled, sees
// argv[0].
const std::string recordingGame =
    "#!/bin/sh\n"
    "{ echo \"argv0=$0\"; for a in \"$@\"; do echo \"arg=[$a]\"; done; echo \"env=$ZARIZUDA_TEST_MARK\"; } > "
    "record.txt\n";

class HandOff : public ::testing::Test {
protected:
    TemporaryDirectory dir;

    void writeGame(const std::string& name, const std::string& text, mode_t mode = 0755) {
        dir.write(name, text);
        ASSERT_EQ(::chmod((dir / name).c_str(), mode), 0);
    }
    void copyCompiledGame() {
        std::filesystem::copy_file(RECORDING_GAME, dir / "ruk",
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(::chmod((dir / "ruk").c_str(), 0755), 0);
    }

    // Runs the hand-off in a child inside the directory; returns its exit status.
    int handOffInChild(const std::vector<std::string>& arguments) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(dir.path().c_str()) != 0) ::_exit(99);
            const int report = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(report, STDOUT_FILENO);
            ::setenv("ZARIZUDA_TEST_MARK", "kept", 1);
            try {
                checkGameProgram();
            } catch (const ErrorStop&) {
                ::_exit(98);
            }
            ::_exit(execGameProgram(arguments));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string record() const {
        std::ifstream in(dir / "record.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

}  // namespace

TEST_F(HandOff, TheGameReceivesTheArgumentsAndEnvironmentUnchanged) {
    const struct {
        bool compiled;
        const char* argv0;
    } games[] = {
        {false, "./ruk"},  // the path the game was started by
        {true, "ruk"},     // the name the intro gives it
    };
    for (const auto& game : games) {
        SCOPED_TRACE(game.compiled ? "compiled game" : "script game");
        std::filesystem::remove(dir / "record.txt");
        if (game.compiled) {
            copyCompiledGame();
        } else {
            writeGame("ruk", recordingGame);
        }
        EXPECT_EQ(handOffInChild({"-level", "two words", "", "last"}), 0);
        EXPECT_EQ(record(), std::string("argv0=") + game.argv0 +
                                "\narg=[-level]\narg=[two words]\narg=[]\narg=[last]\nenv=kept\n");
    }
}

TEST_F(HandOff, AGameOnlyOnThePathIsNeverRun) {
    TemporaryDirectory elsewhere;
    elsewhere.write("ruk", recordingGame);
    ASSERT_EQ(::chmod((elsewhere / "ruk").c_str(), 0755), 0);
    const std::string oldPath = ::getenv("PATH") ? ::getenv("PATH") : "";
    ::setenv("PATH", (elsewhere.path().string() + ":" + oldPath).c_str(), 1);
    const int status = handOffInChild({});
    ::setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(status, 98);
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "record.txt"));
}

TEST_F(HandOff, AnUnfitGameIsRefusedBeforeAnythingShutsDown) {
    const CurrentDirectory inside(dir.path());
    EXPECT_ERROR_STOP(checkGameProgram(), "File not found");

    ASSERT_EQ(::mkdir("ruk", 0755), 0);
    EXPECT_ERROR_STOP(checkGameProgram(), "Path/File access error");
    ASSERT_EQ(::rmdir("ruk"), 0);

    writeGame("ruk", recordingGame, 0644);
    EXPECT_ERROR_STOP(checkGameProgram(), "Path/File access error");

    writeGame("ruk", "just some text\n", 0755);
    EXPECT_ERROR_STOP(checkGameProgram(), "Path/File access error");

    writeGame("ruk", recordingGame, 0755);
    checkGameProgram();
}

TEST_F(HandOff, AFailedExecWritesTheRunTimeErrorAndEnds255) {
    // Passes the check (a "#!" header) but names an interpreter that does not exist.
    writeGame("ruk", "#!/nonexistent/interpreter\n");
    EXPECT_EQ(handOffInChild({}), 255);
    const auto report = dir.read("stdout.txt");
    EXPECT_EQ(std::string(report.begin(), report.end()),
              "\r\nrun-time error R6006\r\n- bad format on exec\r\n");
}
