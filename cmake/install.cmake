# Install rules, the desktop entry, the manual beside the program and the .deb.
include(GNUInstallDirs)

set(DUNVELL_HOMEPAGE "${PROJECT_HOMEPAGE_URL}" CACHE STRING
    "Home page opened by the help menu's web-site entry")
set_property(SOURCE src/accessories/accessories.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS "DUNVELL_HOMEPAGE=\"${DUNVELL_HOMEPAGE}\"")

target_sources(dunvell PRIVATE ${CMAKE_SOURCE_DIR}/resources/desktop/icons.qrc)

# The manual sits beside the program in the build folder, as it does installed.
file(GLOB_RECURSE MANUAL_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/manual/*)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/manual/.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/manual
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources/manual
            ${CMAKE_BINARY_DIR}/manual
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/manual/.stamp
    DEPENDS ${MANUAL_FILES}
    COMMENT "Copying the manual beside the program")
add_custom_target(manual ALL DEPENDS ${CMAKE_BINARY_DIR}/manual/.stamp)

# A fresh delivered data folder for installing; build/data is the developer's own book.
set(DATA_TEMPLATE ${CMAKE_BINARY_DIR}/template/data)
# Fresh books from mkbook and the resource archives (*.rez) as the data folder
# target made them; laid out anew on every build, as that folder is.
add_custom_target(datatemplate ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${DATA_TEMPLATE}
    COMMAND mkbook --out ${DATA_TEMPLATE}
    COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_BINARY_DIR}/data -DTO=${DATA_TEMPLATE}
            -P ${CMAKE_SOURCE_DIR}/cmake/copyresources.cmake
    DEPENDS mkbook
    COMMENT "Laying out the delivered data template")
add_dependencies(datatemplate datafolder)

install(TARGETS dunvell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET dunvell-cli)
    install(TARGETS dunvell-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${DATA_TEMPLATE}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/dunvell/data
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/manual/
    DESTINATION ${CMAKE_INSTALL_DATADIR}/dunvell/manual
    PATTERN ".*" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/dunvell.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/dunvell.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/icons/dunvell-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME dunvell.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dunvell)
set(CPACK_PACKAGE_VENDOR "Zevra Software")
set(CPACK_PACKAGE_CONTACT "Zevra Software <support@zevrasoftware.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "money-flow journal (流水帐) for small businesses")
set(CPACK_PACKAGE_DESCRIPTION
    "Dunvell流水帐 records every movement of money of a small business as a voucher\n\
(income, cash expense, partner payment, cash/bank transfer), keeps the cash and bank\n\
journals and the partners' ledgers, closes months and years and prints reports.\n\
The books are kept in the user's data folder; a Chinese manual opens with F1.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${DUNVELL_HOMEPAGE}")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-calculator | galculator | kcalc, xdg-utils")
include(CPack)

# Installs (and packs) into a scratch folder and starts the installed program there.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
add_test(NAME package_install
    COMMAND ${CMAKE_SOURCE_DIR}/tests/package/install.sh ${CMAKE_BINARY_DIR}
            "${DESKTOP_FILE_VALIDATE}" ${CMAKE_CPACK_COMMAND})
set_tests_properties(package_install PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" TIMEOUT 300)

# The manual's tests read the pages where they are written.
foreach(t help_tst_manual help_windows_tst_helpwindow)
    if(TARGET ${t})
        target_compile_definitions(${t} PRIVATE
            DUNVELL_MANUAL_SOURCE="${CMAKE_SOURCE_DIR}/resources/manual")
    endif()
endforeach()

# Takes the manual's pictures from the program itself (scripts/manual-pictures.sh).
add_executable(manualshots tools/manualshots.cpp)
target_link_libraries(manualshots PRIVATE dunvell_app)
