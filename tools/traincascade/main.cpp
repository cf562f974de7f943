/*
 * Parses the command line into training options and runs the cascade trainer with progress on
 * standard output. With no arguments it prints usage; failures print a message to standard error
 * and exit 1.
 */
#include "cascadetrainer.h"
#include "trainingerror.h"
#include "trainingoptions.h"

#include <opencv2/core.hpp>

#include <iostream>
#include <string>
#include <vector>

using namespace rastrel::traincascade;

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        std::cout << usageText();
        return 1;
    }
    try {
        CascadeTrainer(parseTrainingOptions(arguments), std::cout).run();
        return 0;
    } catch (const TrainingError& error) {
        // Flush pending progress first, so it appears before the error message.
        std::cout.flush();
        std::cerr << "Error: " << error.what() << std::endl;
    } catch (const cv::Exception& error) {
        std::cout.flush();
        std::cerr << "Error: OpenCV failed: " << error.what() << std::endl;
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << "Error: " << error.what() << std::endl;
    }
    return 1;
}
