# Loaded by Orca itself at start (its customisation hook), from the test's private settings
# folder: writes every utterance, as Orca hands it to the speech server, to the file named by
# TOLVANE_SPEECH_LOG, one JSON string a line, and sets what the transcripts assume.

import json
import os

import orca.settings as settings
import orca.speech as speech

_log = open(os.environ["TOLVANE_SPEECH_LOG"], "a", buffering=1, encoding="utf-8")
_speak = speech._speak


def _speak_and_log(text, acss, interrupt):
    _log.write(json.dumps(text, ensure_ascii=False) + "\n")
    _speak(text, acss, interrupt)


speech._speak = _speak_and_log

# What a blind user of these windows keeps on: "n of m" for options and rows. Keys pressed are
# not echoed, and no tutorial hints are given, so that a transcript holds what the tool says.
settings.enablePositionSpeaking = True
settings.enableKeyEcho = False
settings.enableTutorialMessages = False
settings.enableSound = False
settings.enableBraille = False
