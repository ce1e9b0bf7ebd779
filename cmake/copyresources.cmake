# cmake -DFROM=<data folder> -DTO=<template> -P copyresources.cmake
# Copies the resource archives (*.rez) of the built data folder into the
# delivered template, without the developer's books.
file(GLOB archives "${FROM}/*.rez")
foreach(archive ${archives})
    file(COPY ${archive} DESTINATION ${TO})
endforeach()
